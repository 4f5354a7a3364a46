#pragma once

#include <QString>
#include <QtGlobal>
#include <compare>

class QVariant;

// An amount of money: a whole number of ten-thousandths, so that sums are exact.
// The tables keep amounts as floats; they become money on reading, rounded to the
// nearest ten-thousandth from their exact binary value, an exact tie going to the
// even digit.
class Money {
public:
    constexpr Money() = default;
    static constexpr Money fromUnits(qint64 tenThousandths) { return Money(tenThousandths); }
    // The largest amount, and account or entry total, the books hold: up to it a float
    // still tells every ten-thousandth apart, so what is read back is what was added up.
    static constexpr Money maximum() { return Money(999'999'999'999'999); }
    // Throws data::Error, in French, for a value that is not a number or lies beyond
    // maximum() either way.
    static Money fromDouble(double value);
    // An amount as the books give it, where a null one (the total of an account or an
    // entry without movements) is 0; the rest as fromDouble.
    static Money fromValue(const QVariant& value);
    // The French refusal of an amount or a total beyond maximum(); what names it, e.g.
    // "Le total au débit du compte 512".
    static QString refusHorsLimite(const QString& quoi);

    // As the program shows amounts, and to the ten-thousandth when it has one, so that a gap
    // of less than a cent never reads as none: "1 234,50 F".
    QString texte() const;
    constexpr qint64 units() const { return units_; }
    double toDouble() const { return double(units_) / 10000.0; }

    constexpr Money operator-() const { return Money(-units_); }
    constexpr Money operator+(Money other) const { return Money(units_ + other.units_); }
    constexpr Money operator-(Money other) const { return Money(units_ - other.units_); }
    constexpr Money& operator+=(Money other) { units_ += other.units_; return *this; }
    constexpr Money& operator-=(Money other) { units_ -= other.units_; return *this; }
    constexpr auto operator<=>(const Money&) const = default;

private:
    constexpr explicit Money(qint64 units) : units_(units) {}
    qint64 units_ = 0;
};
