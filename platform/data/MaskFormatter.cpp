#include "data/MaskFormatter.h"

#include "data/FrenchFormat.h"

#include <QList>
#include <QLocale>
#include <QStringList>
#include <algorithm>
#include <cmath>

namespace data {

namespace {

const QChar decimalSign = u',';
const QChar maskDecimalSign = u'.';

bool isDigitPlace(QChar c) { return c == u'0' || c == u'#'; }

// A non-negative amount rounded to a given number of decimals, as digits.
struct RoundedAmount {
    QString integerDigits;  // without leading zeros: empty for 0
    QString decimalDigits;  // exactly the requested number of digits

    bool isZero() const
    {
        return integerDigits.isEmpty()
            && std::all_of(decimalDigits.cbegin(), decimalDigits.cend(), [](QChar c) { return c == u'0'; });
    }
};

// Rounding works on the shortest decimal text that reads back as the same
// double, so 2.675 (stored as 2.67499999...) rounds to 2.68 the way the user
// who typed it expects; halves go away from zero.
RoundedAmount roundAmount(double magnitude, int decimals)
{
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
    rounded.decimalDigits = digits.right(decimals);
    rounded.integerDigits = digits.left(digits.size() - decimals);
    qsizetype firstSignificant = 0;
    while (firstSignificant < rounded.integerDigits.size() && rounded.integerDigits.at(firstSignificant) == u'0')
        ++firstSignificant;
    rounded.integerDigits.remove(0, firstSignificant);
    return rounded;
}

int decimalPlaces(const QString& section)
{
    const qsizetype point = section.indexOf(maskDecimalSign);
    if (point < 0)
        return 0;
    return int(std::count_if(section.cbegin() + point + 1, section.cend(), isDigitPlace));
}

// Each digit place gets its text; every other character is copied where it stands,
// before the first significant digit as well: "# ##0.00 F" shows 12.3 as " 12,30 F".
QString formatSection(const QString& section, double magnitude)
{
    const qsizetype point = section.indexOf(maskDecimalSign);
    const qsizetype integerEnd = point < 0 ? section.size() : point;
    const RoundedAmount amount = roundAmount(magnitude, decimalPlaces(section));

    QList<qsizetype> integerPlaces;
    QList<qsizetype> decimalPlaceIndexes;
    for (qsizetype i = 0; i < section.size(); ++i) {
        if (isDigitPlace(section.at(i)))
            (i < integerEnd ? integerPlaces : decimalPlaceIndexes).append(i);
    }

    // From the leftmost "0" place on, every integer place shows a digit.
    QString integerDigits = amount.integerDigits;
    for (qsizetype k = 0; k < integerPlaces.size(); ++k) {
        if (section.at(integerPlaces.at(k)) == u'0') {
            integerDigits = integerDigits.rightJustified(integerPlaces.size() - k, u'0');
            break;
        }
    }

    QList<QString> placeText(section.size());
    // Integer places are filled from the right; the leftmost one takes
    // every digit left over.
    qsizetype digitsLeft = integerDigits.size();
    for (qsizetype k = integerPlaces.size() - 1; k >= 0 && digitsLeft > 0; --k) {
        const qsizetype count = k == 0 ? digitsLeft : 1;
        digitsLeft -= count;
        placeText[integerPlaces.at(k)] = integerDigits.mid(digitsLeft, count);
    }

    // Decimal places show up to the last "0" place, or further while the
    // digits there are significant.
    qsizetype shownDecimals = 0;
    for (qsizetype k = 0; k < decimalPlaceIndexes.size(); ++k) {
        if (section.at(decimalPlaceIndexes.at(k)) == u'0' || amount.decimalDigits.at(k) != u'0')
            shownDecimals = k + 1;
    }
    for (qsizetype k = 0; k < shownDecimals; ++k)
        placeText[decimalPlaceIndexes.at(k)] = amount.decimalDigits.at(k);

    QString result;
    for (qsizetype i = 0; i < section.size(); ++i) {
        const QChar c = section.at(i);
        if (isDigitPlace(c)) {
            result += placeText.at(i);
        } else if (i == point) {
            if (integerPlaces.isEmpty())
                result += integerDigits;
            if (shownDecimals > 0)
                result += decimalSign;
        } else {
            result += c;
        }
    }
    return result;
}

} // namespace

// Non-finite values are no amounts: they show as an empty text.
QString MaskFormatter::format(const QString& mask, double value)
{
    if (!std::isfinite(value))
        return {};
    const QStringList sections = mask.split(u';');
    const QString& positive = sections.at(0);
    if (positive.isEmpty())
        return FrenchFormat::formatDecimal(value);

    if (roundAmount(std::abs(value), decimalPlaces(positive)).isZero()) {
        const bool hasZeroSection = sections.size() > 2 && !sections.at(2).isEmpty();
        return formatSection(hasZeroSection ? sections.at(2) : positive, 0.0);
    }
    if (value < 0) {
        if (sections.size() > 1 && !sections.at(1).isEmpty())
            return formatSection(sections.at(1), -value);
        return u'-' + formatSection(positive, -value);
    }
    return formatSection(positive, value);
}

QString MaskFormatter::money(double value)
{
    if (!std::isfinite(value))
        return {};
    const RoundedAmount amount = roundAmount(std::abs(value), 2);
    const QString integerDigits = amount.integerDigits.isEmpty() ? QStringLiteral("0") : amount.integerDigits;

    QString result;
    if (value < 0 && !amount.isZero())
        result += u'-';
    for (qsizetype i = 0; i < integerDigits.size(); ++i) {
        if (i > 0 && (integerDigits.size() - i) % 3 == 0)
            result += u' ';
        result += integerDigits.at(i);
    }
    return result + decimalSign + amount.decimalDigits + QStringLiteral(" F");
}

} // namespace data
