#include "Money.h"
#include "data/Error.h"

#include <gtest/gtest.h>
#include <cmath>
#include <iomanip>
#include <limits>

TEST(Money, FloatsRoundToTheNearestTenThousandthFromTheirExactValue)
{
    struct Case {
        double value;
        qint64 units;
    };
    const Case cases[] = {
        {0.03125, 312},              // an exact tie goes to the even digit
        {0.09375, 938},
        {-0.03125, -312},
        {0.00005, 1},                // looks like a tie, is just above one in binary
        {0.00015, 1},                // looks like a tie, is just below one in binary
        {0.1, 1000},
        {1234.5, 12345000},
        {-250.0, -2500000},
        {0.0, 0},
        {-0.0, 0},
        {1e-9, 0},
        {123456789012.3456, 1234567890123456},
        {900.0 * 3 - 0.1, 26999000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Money::fromDouble(c.value).units(), c.units) << std::setprecision(20) << c.value;
}

TEST(Money, SumsAreExactWhereFloatsDrift)
{
    Money total;
    double floatTotal = 0;
    for (int i = 0; i < 10; ++i) {
        total += Money::fromDouble(0.1);
        floatTotal += 0.1;
    }
    EXPECT_NE(floatTotal, 1.0);
    EXPECT_EQ(total, Money::fromDouble(1.0));
    EXPECT_EQ((Money::fromDouble(1500) - Money::fromDouble(400)).toDouble(), 1100.0);
    EXPECT_EQ((-Money::fromDouble(30)).toDouble(), -30.0);
    EXPECT_LT(Money::fromDouble(-0.0001), Money());
}

TEST(Money, ValuesThatAreNoAmountAreRefused)
{
    for (double v : {std::numeric_limits<double>::infinity(), std::nan(""), 1e16, -1e300})
        EXPECT_THROW(Money::fromDouble(v), data::Error) << v;
    EXPECT_EQ(Money::fromDouble(900000000000000.0).units(), 9000000000000000000LL);
}
