#pragma once

#include <QDate>
#include <QString>
#include <optional>

namespace data {

// Typed text to values and back under French regional settings:
// dates as jj/mm/aaaa, "," as the decimal sign, spaces between thousands.
class FrenchFormat {
public:
    static QString formatDate(const QDate& date);
    static std::optional<QDate> parseDate(const QString& text);

    static std::optional<double> parseDecimal(const QString& text);
    static std::optional<qint64> parseInteger(const QString& text);

    // Shortest text that reads back as the same value, for edit boxes.
    static QString formatDecimal(double value);
};

} // namespace data
