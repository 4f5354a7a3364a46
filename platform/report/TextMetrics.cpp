/*
 * Measures, wraps and cuts text against a fixed virtual device of 100 units to the millimetre, so
 * that results do not depend on the screen's resolution. Callers build the metrics once with
 * metrics() and pass them to the other functions, which take and return millimetres.
 */
#include "report/TextMetrics_p.h"

#include <QFontMetricsF>
#include <QImage>
#include <QTextBoundaryFinder>

namespace report::textmetrics {

namespace {

// 100,000 dots a metre: one device unit is a hundredth of a millimetre.
constexpr double unitsPerMm = 100.0;

const QImage& device()
{
    static const QImage image = [] {
        QImage i(1, 1, QImage::Format_ARGB32);
        i.setDotsPerMeterX(100000);
        i.setDotsPerMeterY(100000);
        return i;
    }();
    return image;
}

} // namespace

QFontMetricsF metrics(const QFont& font)
{
    return QFontMetricsF(font, &device());
}

double widthMm(const QFontMetricsF& metrics, const QString& text)
{
    return mm(metrics.horizontalAdvance(text));
}

double mm(double advance)
{
    return advance / unitsPerMm;
}

double lineHeightMm(const QFontMetricsF& metrics)
{
    return metrics.lineSpacing() / unitsPerMm;
}

// Runs of spaces count as one, and a word wider than the limit stays whole on its own line. At 20
// mm the limit is 2000 units: two words of 900 with a space of 250 make 2050, so they are split.
// Empty text gives one empty line.
QStringList wrap(const QFontMetricsF& m, const QString& text, double widthMm)
{
    const double limit = widthMm * unitsPerMm;
    QStringList lines;
    QString line;
    for (const QString& word : text.split(u' ', Qt::SkipEmptyParts)) {
        const QString candidate = line.isEmpty() ? word : line + u' ' + word;
        if (!line.isEmpty() && m.horizontalAdvance(candidate) > limit) {
            lines << line;
            line = word;
        } else {
            line = candidate;
        }
    }
    if (!line.isEmpty() || lines.isEmpty())
        lines << line;
    return lines;
}

QString cut(const QFontMetricsF& m, const QString& text, double widthMm)
{
    const double limit = widthMm * unitsPerMm;
    if (m.horizontalAdvance(text) <= limit)
        return text;
    // The start that ends at end, without the spaces it would end on, and the ellipsis.
    const auto cutAt = [&text](qsizetype end) {
        QString kept = text.left(end);
        while (!kept.isEmpty() && kept.back().isSpace())
            kept.chop(1);
        return kept + QStringLiteral("…");
    };
    QString longest;
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, text);
    // Steps by whole characters, so an accent is not parted from its letter. End 0 tries the
    // ellipsis alone; if even that is too wide, the result is empty.
    for (qsizetype end = 0; end >= 0; end = characters.toNextBoundary()) {
        QString candidate = cutAt(end);
        if (m.horizontalAdvance(candidate) > limit)
            break;
        longest = std::move(candidate);
    }
    return longest;
}

} // namespace report::textmetrics
