#include "data/FrenchFormat.h"

#include <QLocale>
#include <QRegularExpression>
#include <cmath>

namespace data {

namespace {

// Ordinary space, no-break space and narrow no-break space: what users and
// other programs put between groups of thousands.
const QString groupSeparators = QStringLiteral("[ \\x{00A0}\\x{202F}]");

// A run of digits, either plain or grouped by three behind a first group of
// one to three digits.
const QString groupedDigits = QStringLiteral("(?:[0-9]{1,3}(?:%1[0-9]{3})+|[0-9]+)").arg(groupSeparators);

QString withoutGroupSeparators(QString text)
{
    static const QRegularExpression separator(groupSeparators);
    return text.remove(separator);
}

} // namespace

QString FrenchFormat::formatDate(const QDate& date)
{
    return date.toString(QStringLiteral("dd/MM/yyyy"));
}

// Two-digit years are read in a window that keeps recent past and near
// future dates right: 00-49 are 2000-2049, 50-99 are 1950-1999.
std::optional<QDate> FrenchFormat::parseDate(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^([0-9]{1,2})/([0-9]{1,2})/([0-9]{2}|[0-9]{4})$"));
    const QRegularExpressionMatch match = pattern.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    const QString yearText = match.captured(3);
    int year = yearText.toInt();
    if (yearText.size() == 2)
        year += year < 50 ? 2000 : 1900;
    const QDate date(year, match.captured(2).toInt(), match.captured(1).toInt());
    if (!date.isValid())
        return std::nullopt;
    return date;
}

std::optional<double> FrenchFormat::parseDecimal(const QString& text)
{
    static const QRegularExpression pattern(
        QStringLiteral("^([+-]?)(%1)?(?:[,.]([0-9]*))?$").arg(groupedDigits));
    const QRegularExpressionMatch match = pattern.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    const QString integerPart = withoutGroupSeparators(match.captured(2));
    const QString fractionPart = match.captured(3);
    if (integerPart.isEmpty() && fractionPart.isEmpty())
        return std::nullopt;

    bool ok = false;
    const QString plain = match.captured(1) + (integerPart.isEmpty() ? QStringLiteral("0") : integerPart)
        + u'.' + (fractionPart.isEmpty() ? QStringLiteral("0") : fractionPart);
    const double value = QLocale::c().toDouble(plain, &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<qint64> FrenchFormat::parseInteger(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^([+-]?)(%1)$").arg(groupedDigits));
    const QRegularExpressionMatch match = pattern.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 value = (match.captured(1) + withoutGroupSeparators(match.captured(2))).toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

// Always in fixed notation, so what is shown can be typed back as it is.
// Non-finite values are no amounts: they show as an empty text.
QString FrenchFormat::formatDecimal(double value)
{
    if (!std::isfinite(value))
        return {};
    if (value == 0)
        return QStringLiteral("0");
    return QString::number(value, 'f', QLocale::FloatingPointShortest).replace(u'.', u',');
}

} // namespace data
