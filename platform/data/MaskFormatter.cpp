#include "data/MaskFormatter.h"

#include "data/FrenchFormat.h"

#include <QLocale>
#include <QStringList>
#include <QStringView>
#include <QVarLengthArray>
#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

namespace data {

namespace {

const QChar decimalSign = u',';
const QChar maskDecimalSign = u'.';

bool isDigitPlace(QChar c) { return c == u'0' || c == u'#'; }

// A non-negative amount rounded to a given number of decimals, as digits: those of its
// integer part without leading zeros (none for 0), then exactly that many decimals.
struct RoundedAmount {
    QVarLengthArray<char16_t, 40> digits;
    qsizetype decimals = 0;

    QStringView integerDigits() const { return QStringView(digits.constData(), digits.size() - decimals); }
    QStringView decimalDigits() const
    {
        return QStringView(digits.constData() + digits.size() - decimals, decimals);
    }
    bool isZero() const
    {
        return std::all_of(digits.cbegin(), digits.cend(), [](char16_t c) { return c == u'0'; });
    }
};

void appendNumber(QVarLengthArray<char16_t, 40>& digits, quint64 n, qsizetype width)
{
    char16_t reversed[24];
    qsizetype count = 0;
    for (; n > 0 || count < width; n /= 10)
        reversed[count++] = char16_t(u'0' + n % 10);
    while (count > 0)
        digits.append(reversed[--count]);
}

// Below 10^11 two doubles are less than a ten-thousandth apart, so every decimal of at most
// four decimals has a double of its own. An amount that is the double nearest such a decimal
// (whole cents are) has that decimal as its shortest text: it rounds in whole numbers.
constexpr double wholeTenThousandthsBelow = 1e11;

std::optional<quint64> wholeTenThousandths(double magnitude)
{
    if (!(magnitude < wholeTenThousandthsBelow))
        return std::nullopt;
    const double scaled = std::round(magnitude * 10000.0);
    if (scaled / 10000.0 != magnitude)
        return std::nullopt;
    return quint64(scaled);
}

RoundedAmount roundTenThousandths(quint64 tenThousandths, int decimals)
{
    constexpr quint64 powers[] = {1, 10, 100, 1000, 10000};
    const int kept = std::min(decimals, 4);
    const quint64 dropped = powers[4 - kept];
    quint64 scaled = tenThousandths / dropped;
    if (dropped > 1 && tenThousandths % dropped / (dropped / 10) >= 5)
        ++scaled;

    RoundedAmount rounded;
    rounded.decimals = decimals;
    if (const quint64 units = scaled / powers[kept]; units > 0)
        appendNumber(rounded.digits, units, 0);
    appendNumber(rounded.digits, scaled % powers[kept], kept);
    for (int i = kept; i < decimals; ++i)
        rounded.digits.append(u'0');
    return rounded;
}

// Rounding works on the shortest decimal text that reads back as the same double, so
// 2.675 (stored as 2.67499999...) rounds to 2.68 the way the user who typed it expects;
// halves go away from zero.
RoundedAmount roundAmount(double magnitude, int decimals)
{
    if (const auto tenThousandths = wholeTenThousandths(magnitude))
        return roundTenThousandths(*tenThousandths, decimals);

    const QString text = QString::number(magnitude, 'f', QLocale::FloatingPointShortest);
    const qsizetype point = text.indexOf(u'.');
    const QString integerText = point < 0 ? text : text.left(point);
    const QString fractionText = point < 0 ? QString() : text.mid(point + 1);

    QString digits = integerText + fractionText.left(decimals).leftJustified(decimals, u'0');
    if (fractionText.size() > decimals && fractionText.at(decimals) >= u'5') {
        qsizetype i = digits.size() - 1;
        while (i >= 0 && digits.at(i) == u'9')
            digits[i--] = u'0';
        if (i < 0)
            digits.prepend(u'1');
        else
            digits[i] = QChar(digits.at(i).unicode() + 1);
    }

    RoundedAmount rounded;
    rounded.decimals = decimals;
    qsizetype firstSignificant = 0;
    while (firstSignificant < digits.size() - decimals && digits.at(firstSignificant) == u'0')
        ++firstSignificant;
    for (qsizetype i = firstSignificant; i < digits.size(); ++i)
        rounded.digits.append(digits.at(i).unicode());
    return rounded;
}

// One section of a mask, read once for every amount shown through it.
struct Section {
    QString text;
    qsizetype point = -1;         // the decimal sign's place, or -1
    qsizetype integerPlaces = 0;
    qsizetype firstZeroPlace = -1; // the leftmost integer "0" place, counted in integer places
    int decimals = 0;
    qsizetype zeroDecimals = 0;    // decimals up to the last "0" decimal place, always shown

    explicit Section(const QString& section) : text(section), point(section.indexOf(maskDecimalSign))
    {
        const qsizetype integerEnd = point < 0 ? text.size() : point;
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (!isDigitPlace(text.at(i)))
                continue;
            if (i < integerEnd) {
                if (text.at(i) == u'0' && firstZeroPlace < 0)
                    firstZeroPlace = integerPlaces;
                ++integerPlaces;
            } else {
                ++decimals;
                if (text.at(i) == u'0')
                    zeroDecimals = decimals;
            }
        }
    }
};

// Each digit place gets its text; every other character is copied where it stands,
// before the first significant digit as well: "# ##0.00 F" shows 12.3 as " 12,30 F".
QString formatSection(const Section& section, const RoundedAmount& amount)
{
    const QStringView digits = amount.integerDigits();
    const QStringView decimals = amount.decimalDigits();
    const qsizetype places = section.integerPlaces;
    // From the leftmost "0" place on, every integer place shows a digit.
    const qsizetype shownDigits =
        std::max(digits.size(), section.firstZeroPlace < 0 ? 0 : places - section.firstZeroPlace);
    const qsizetype zeros = shownDigits - digits.size();
    const auto digitAt = [&](qsizetype i) { return i < zeros ? QChar(u'0') : digits.at(i - zeros); };

    // Decimal places show up to the last "0" place, or further while the digits there are
    // significant.
    qsizetype shownDecimals = section.zeroDecimals;
    for (qsizetype k = shownDecimals; k < decimals.size(); ++k)
        if (decimals.at(k) != u'0')
            shownDecimals = k + 1;

    QString result;
    result.reserve(section.text.size() + shownDigits + 1);
    const qsizetype integerEnd = section.point < 0 ? section.text.size() : section.point;
    qsizetype integerPlace = 0;
    qsizetype decimalPlace = 0;
    for (qsizetype i = 0; i < section.text.size(); ++i) {
        const QChar c = section.text.at(i);
        if (isDigitPlace(c) && i < integerEnd) {
            // Integer places are filled from the right; the leftmost one takes every digit
            // left over.
            const qsizetype last = shownDigits - (places - integerPlace);
            for (qsizetype d = integerPlace == 0 ? 0 : last; d <= last; ++d)
                if (d >= 0)
                    result += digitAt(d);
            ++integerPlace;
        } else if (isDigitPlace(c)) {
            if (decimalPlace < shownDecimals)
                result += decimals.at(decimalPlace);
            ++decimalPlace;
        } else if (i == section.point) {
            if (places == 0)
                for (qsizetype d = 0; d < shownDigits; ++d)
                    result += digitAt(d);
            if (shownDecimals > 0)
                result += decimalSign;
        } else {
            result += c;
        }
    }
    return result;
}

// A mask read once: a program shows its amounts through a handful of masks.
struct Mask {
    QString text;
    Section positive;
    std::optional<Section> negative;
    std::optional<Section> zero;

    explicit Mask(const QString& mask) : Mask(mask, mask.split(u';')) {}
    Mask(const QString& mask, const QStringList& sections) : text(mask), positive(sections.at(0))
    {
        if (sections.size() > 1 && !sections.at(1).isEmpty())
            negative.emplace(sections.at(1));
        if (sections.size() > 2 && !sections.at(2).isEmpty())
            zero.emplace(sections.at(2));
    }
};

const Mask& maskOf(const QString& text)
{
    constexpr size_t rememberedMasks = 32;
    thread_local std::vector<std::unique_ptr<Mask>> masks;
    for (const auto& m : masks)
        if (m->text == text)
            return *m;
    if (masks.size() >= rememberedMasks)
        masks.clear();
    masks.push_back(std::make_unique<Mask>(text));
    return *masks.back();
}

} // namespace

// Non-finite values are no amounts: they show as an empty text.
QString MaskFormatter::format(const QString& mask, double value)
{
    if (!std::isfinite(value))
        return {};
    const Mask& m = maskOf(mask);
    if (m.positive.text.isEmpty())
        return FrenchFormat::formatDecimal(value);

    const RoundedAmount shown = roundAmount(std::abs(value), m.positive.decimals);
    if (shown.isZero()) {
        const Section& zero = m.zero ? *m.zero : m.positive;
        return formatSection(zero, roundAmount(0.0, zero.decimals));
    }
    if (value < 0) {
        if (m.negative)
            return formatSection(*m.negative, roundAmount(-value, m.negative->decimals));
        return u'-' + formatSection(m.positive, shown);
    }
    return formatSection(m.positive, shown);
}

QString MaskFormatter::money(double value)
{
    if (!std::isfinite(value))
        return {};
    const RoundedAmount amount = roundAmount(std::abs(value), 2);
    const QStringView digits = amount.integerDigits().isEmpty() ? QStringView(u"0") : amount.integerDigits();

    QString result;
    result.reserve(digits.size() * 4 / 3 + 6);
    if (value < 0 && !amount.isZero())
        result += u'-';
    for (qsizetype i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            result += u' ';
        result += digits.at(i);
    }
    result += decimalSign;
    result += amount.decimalDigits();
    result += QStringLiteral(" F");
    return result;
}

} // namespace data
