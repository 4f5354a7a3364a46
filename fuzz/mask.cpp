// A field's display mask: the first eight bytes are the amount, the rest the mask.
// Amounts also go through the French decimal and date formats, whose texts must read
// back as what they show.
#include "data/FrenchFormat.h"
#include "data/MaskFormatter.h"

#include <QDate>
#include <QString>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    double amount = 0;
    const size_t amountSize = std::min(size, sizeof amount);
    std::memcpy(&amount, bytes, amountSize);
    const QString mask = QString::fromUtf8(reinterpret_cast<const char*>(bytes + amountSize), qsizetype(size - amountSize));

    for (const double value : {amount, -amount, 0.0})
        data::MaskFormatter::format(mask, value);
    data::MaskFormatter::money(amount);

    if (std::isfinite(amount)) {
        const QString shown = data::FrenchFormat::formatDecimal(amount);
        const auto back = data::FrenchFormat::parseDecimal(shown);
        if (!back || *back != amount)
            abort();
    }

    // The mask's text as the user could type it in a decimal, whole or date box.
    if (const auto typed = data::FrenchFormat::parseDecimal(mask)) {
        if (!std::isfinite(*typed))
            abort();
        data::MaskFormatter::format(QStringLiteral("# ##0.00 F;- # ##0.00 F;#"), *typed);
    }
    if (const auto whole = data::FrenchFormat::parseInteger(mask))
        data::MaskFormatter::format(QStringLiteral("# ##0"), double(*whole));
    if (const auto date = data::FrenchFormat::parseDate(mask)) {
        const auto again = data::FrenchFormat::parseDate(data::FrenchFormat::formatDate(*date));
        if (!again || *again != *date)
            abort();
    }
    return 0;
}
