#include "Money.h"
#include "data/Error.h"

#include <gtest/gtest.h>
#include <cmath>
#include <iomanip>
#include <limits>
#include <random>
#include <vector>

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
        {12345678901.2345, 123456789012345},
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

TEST(Money, ValuesThatAreNoAmountOrLieBeyondTheLimitAreRefusedInFrench)
{
    const double plusGrand = 99999999999.9999;
    EXPECT_EQ(Money::fromDouble(plusGrand), Money::maximum());
    EXPECT_EQ(Money::fromDouble(-plusGrand), -Money::maximum());
    EXPECT_EQ(Money::maximum().toDouble(), plusGrand);
    for (double v : {std::numeric_limits<double>::infinity(), std::nan(""), 1e16, -1e300, 100000000000.0,
                     -100000000000.0, std::nextafter(plusGrand + 0.0001, 0.0)}) {
        try {
            Money::fromDouble(v);
            ADD_FAILURE() << std::setprecision(20) << v << " accepted";
        } catch (const data::Error& e) {
            if (std::isfinite(v))
                EXPECT_TRUE(e.message().contains(QStringLiteral("dépasse 99 999 999 999,9999"))) << e.message().toStdString();
        }
    }
}

// Up to the limit a float keeps every ten-thousandth apart: what is written as a float is
// read back as the same money, whatever its size.
TEST(Money, EveryAmountUpToTheLimitComesBackFromItsFloat)
{
    std::mt19937_64 hasard(20261216);
    std::uniform_int_distribution<qint64> tirage(-Money::maximum().units(), Money::maximum().units());
    std::vector<qint64> unites;
    for (qint64 pres = 0; pres < 2000; ++pres)
        for (qint64 bord : {Money::maximum().units(), qint64(1) << 53 >> 14, 0LL})
            unites.insert(unites.end(), {bord - pres, -(bord - pres)});
    for (int i = 0; i < 1000000; ++i)
        unites.push_back(tirage(hasard));
    for (qint64 u : unites)
        ASSERT_EQ(Money::fromDouble(Money::fromUnits(u).toDouble()).units(), u);
}
