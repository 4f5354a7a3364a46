#pragma once

#include <QString>

namespace data {

// Display of amounts under French regional settings: through a field's
// display mask, or in the regional money format when the field has none.
class MaskFormatter {
public:
    // Mask sections "positive;negative;zero"; in each, "0" always shows a
    // digit, "#" only a significant one, "." is the decimal sign (shown ",")
    // and any other character is copied where it stands, also before the first
    // significant digit: "# ##0.00 F" shows 12.3 as " 12,30 F".
    static QString format(const QString& mask, double value);

    // "1 234,50 F": thousands grouped by a space, two decimals, the franc sign.
    static QString money(double value);
};

} // namespace data
