/*
 * Turns the floats of the tables into whole ten-thousandths, and amounts back into text. fromValue
 * hands every non-null value to fromDouble, which works on the float's own bits in 128-bit
 * integers, so that rounding happens once. Values out of range are refused through tropGrand and
 * refusHorsLimite, which share one sentence.
 */
#include "Money.h"

#include "data/Error.h"
#include "data/FrenchFormat.h"
#include "data/MaskFormatter.h"

#include <QString>
#include <QVariant>
#include <cmath>

namespace {

const QString notAnAmount = QStringLiteral("Montant incorrect : %1");
const QString horsLimite = QStringLiteral("%1 dépasse 99 999 999 999,9999 en valeur absolue : au-delà, les sommes "
                                          "des livres ne seraient plus exactes au dix-millième");

QString tropGrand(double value)
{
    return Money::refusHorsLimite(QStringLiteral("Le montant %1").arg(data::FrenchFormat::formatDecimal(value)));
}

} // namespace

Money Money::fromValue(const QVariant& value)
{
    return value.isNull() ? Money() : fromDouble(value.toDouble());
}

Money Money::fromDouble(double value)
{
    if (!std::isfinite(value))
        throw data::Error(notAnAmount.arg(value));
    // value = mantissa × 2^exponent exactly; scale by 10000 in integers and round once.
    int exponent = 0;
    // 53 bits hold a double's whole significand, so the cast loses nothing; times 10000 it stays
    // below 2^67.
    const double fraction = std::frexp(std::fabs(value), &exponent);
    const auto mantissa = static_cast<unsigned __int128>(std::ldexp(fraction, 53));
    exponent -= 53;
    unsigned __int128 scaled = mantissa * 10000u;
    unsigned __int128 units = 0;
    if (exponent >= 0) {
        // The first test keeps both shift counts in range; the second refuses a value whose top
        // bits the shift would lose.
        if (exponent > 60 || (scaled >> (127 - exponent)) != 0)
            throw data::Error(tropGrand(value));
        units = scaled << exponent;
    } else if (-exponent < 127) {
        const int shift = -exponent;
        units = scaled >> shift;
        // An exact tie goes to the even digit: 0.03125 is 312.5 units and gives 312, 0.09375 is
        // 937.5 and gives 938.
        const unsigned __int128 rest = scaled - (units << shift);
        const unsigned __int128 half = static_cast<unsigned __int128>(1) << (shift - 1);
        if (rest > half || (rest == half && (units & 1u)))
            ++units;
    }
    // Compared before the cast, since units may not fit in 64 bits.
    if (units > static_cast<unsigned __int128>(maximum().units()))
        throw data::Error(tropGrand(value));
    const auto count = static_cast<qint64>(units);
    return Money(std::signbit(value) ? -count : count);
}

QString Money::refusHorsLimite(const QString& quoi)
{
    return horsLimite.arg(quoi);
}

QString Money::texte() const
{
    return data::MaskFormatter::format(QStringLiteral("# ##0.00## F"), toDouble()).trimmed();
}
