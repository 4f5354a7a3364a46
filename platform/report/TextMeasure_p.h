#pragma once

#include "report/DigitAdvances_p.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace report {

// The sizes textmetrics gives, remembered for the texts a report prints again and again
// (account titles, dates, labels, headings): each is shaped once a run instead of once a
// line; numbers, each printed once, are added up from their digits. The answers are those
// of textmetrics, to the last bit. What it remembers is
// bounded: a long report's figures, each printed once, do not make it grow.
class TextMeasure {
public:
    TextMeasure();
    ~TextMeasure();
    TextMeasure(const TextMeasure&) = delete;
    TextMeasure& operator=(const TextMeasure&) = delete;

    double widthMm(const QFont& font, const QString& text);
    double lineHeightMm(const QFont& font);
    QStringList wrap(const QFont& font, const QString& text, double widthMm);
    QString cut(const QFont& font, const QString& text, double widthMm);

    // Texts remembered for each font, widths and cuts each; past that, they start afresh.
    static constexpr qsizetype rememberedTexts = 16384;

private:
    struct Cut {
        QString text;
        double widthMm;
        bool operator==(const Cut&) const = default;
    };
    friend size_t qHash(const Cut& c, size_t seed) { return qHashMulti(seed, c.text, c.widthMm); }

    // Keys measured once, by their hash, each in the place its low bits pick: a key is
    // remembered the second time it is measured, so that the many texts a long report prints
    // once each never fill the hash nor cost it a memory allocation.
    class SeenOnce {
    public:
        bool firstTime(size_t hash);

    private:
        std::vector<size_t> hashes_;
    };

    template <class Key, class Value>
    struct Known {
        QHash<Key, Value> answers;
        SeenOnce seen;
    };

    struct Sizes {
        QFont font;
        QFontMetricsF metrics;
        Known<QString, double> widths;
        Known<Cut, QString> cuts;
        DigitAdvances numbers;
    };

    template <class Key, class Value, class Measure>
    static Value remembered(Known<Key, Value>& known, const Key& key, const Measure& measure);
    Sizes& sizesOf(const QFont& font);

    std::vector<std::unique_ptr<Sizes>> fonts_;
};

} // namespace report
