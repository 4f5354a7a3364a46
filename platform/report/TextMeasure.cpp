/*
 * Answers text measurements font by font, keeping widths and cuts that are asked for repeatedly.
 * Each question first finds its font's entry through sizesOf(); widths and cuts then go through
 * remembered(), which stores an answer from the second measurement on. Line heights and wrapped
 * lines are worked out at each call.
 */
#include "report/TextMeasure_p.h"

#include "report/TextMetrics_p.h"

namespace report {

// Hashes 5 and 16389 share place 5: the later displaces the earlier, which then counts as new
// again. That costs a measurement, not a wrong answer, since lookups compare whole keys.
bool TextMeasure::SeenOnce::firstTime(size_t hash)
{
    constexpr size_t places = size_t(rememberedTexts);
    static_assert((places & (places - 1)) == 0, "the hash picks its place by its low bits");
    if (hashes_.empty())
        hashes_.resize(places);
    size_t& place = hashes_[hash & (places - 1)];
    if (place == hash)
        return false;
    place = hash;
    return true;
}

template <class Key, class Value, class Measure>
Value TextMeasure::remembered(Known<Key, Value>& known, const Key& key, const Measure& measure)
{
    const auto found = known.answers.constFind(key);
    if (found != known.answers.cend())
        return *found;
    const Value answer = measure();
    if (known.seen.firstTime(qHash(key, 0)))
        return answer;
    if (known.answers.size() >= TextMeasure::rememberedTexts)
        known.answers.clear();
    known.answers.insert(key, answer);
    return answer;
}

TextMeasure::TextMeasure() = default;

TextMeasure::~TextMeasure() = default;

TextMeasure::Sizes& TextMeasure::sizesOf(const QFont& font)
{
    // A report uses a handful of fonts, most items sharing the report's own.
    for (const auto& s : fonts_)
        if (s->font == font)
            return *s;
    // Held by pointer, so that references already returned stay valid when the vector grows.
    fonts_.push_back(std::make_unique<Sizes>(Sizes{font, textmetrics::metrics(font), {}, {}, {}}));
    return *fonts_.back();
}

double TextMeasure::widthMm(const QFont& font, const QString& text)
{
    Sizes& s = sizesOf(font);
    // A text whose advance comes from its digits skips the remembered widths.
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
