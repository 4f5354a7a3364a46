#pragma once

#include <QtGlobal>
#include <compare>

// An amount of money: a whole number of ten-thousandths, so that sums are exact.
// The tables keep amounts as floats; they become money on reading, rounded to the
// nearest ten-thousandth from their exact binary value, an exact tie going to the
// even digit.
class Money {
public:
    constexpr Money() = default;
    static constexpr Money fromUnits(qint64 tenThousandths) { return Money(tenThousandths); }
    // Throws data::Error for a value that is not a number or does not fit.
    static Money fromDouble(double value);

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
