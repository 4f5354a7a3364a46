#include "report/TextMeasure_p.h"

#include "report/TextMetrics_p.h"

namespace report {

namespace {

template <class Key, class Value, class Measure>
Value remembered(QHash<Key, Value>& known, const Key& key, const Measure& measure)
{
    const auto found = known.constFind(key);
    if (found != known.cend())
        return *found;
    if (known.size() >= TextMeasure::rememberedTexts)
        known.clear();
    return *known.insert(key, measure());
}

} // namespace

TextMeasure::TextMeasure() = default;

TextMeasure::~TextMeasure() = default;

TextMeasure::Sizes& TextMeasure::sizesOf(const QFont& font)
{
    // A report uses a handful of fonts, most items sharing the report's own.
    for (const auto& s : fonts_)
        if (s->font == font)
            return *s;
    fonts_.push_back(std::make_unique<Sizes>(Sizes{font, textmetrics::metrics(font), {}, {}, {}}));
    return *fonts_.back();
}

double TextMeasure::widthMm(const QFont& font, const QString& text)
{
    Sizes& s = sizesOf(font);
    if (const auto advance = s.numbers.advance(s.metrics, text))
        return textmetrics::mm(*advance);
    return remembered(s.widths, text, [&] { return textmetrics::widthMm(s.metrics, text); });
}

double TextMeasure::lineHeightMm(const QFont& font)
{
    return textmetrics::lineHeightMm(sizesOf(font).metrics);
}

QStringList TextMeasure::wrap(const QFont& font, const QString& text, double widthMm)
{
    return textmetrics::wrap(sizesOf(font).metrics, text, widthMm);
}

QString TextMeasure::cut(const QFont& font, const QString& text, double widthMm)
{
    Sizes& s = sizesOf(font);
    return remembered(s.cuts, Cut{text, widthMm}, [&] { return textmetrics::cut(s.metrics, text, widthMm); });
}

} // namespace report
