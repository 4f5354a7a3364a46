#include "data/MaskFormatter.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <cmath>
#include <limits>
#include <span>

using data::MaskFormatter;

namespace {

// UTF-16 literals keep the accents in a mask such as the one with "Néant" independent of how
// narrow strings are encoded.
struct MaskCase {
    const char16_t* mask;
    double value;
    const char16_t* expected;
};

void expectShown(std::span<const MaskCase> cases)
{
    for (const MaskCase& c : cases) {
        const QString mask = QString::fromUtf16(c.mask);
        SCOPED_TRACE(QStringLiteral("mask \"%1\", value %2").arg(mask).arg(c.value, 0, 'g', 17).toStdString());
        EXPECT_EQ(MaskFormatter::format(mask, c.value).toStdString(), QString::fromUtf16(c.expected).toStdString());
    }
}

TEST(MaskFormatter, FormatsThroughMaskSections)
{
    const MaskCase cases[] = {
        // Every literal is copied where it stands, before the first significant digit too
        {u"# ##0.00 F", 1234.5, u"1 234,50 F"},
        {u"# ##0.00 F", 123.4, u" 123,40 F"},
        {u"# ##0.00 F", 12.3, u" 12,30 F"},
        {u"# ##0.00 F", 0.5, u" 0,50 F"},
        {u"# ##0.00 F", 0, u" 0,00 F"},
        {u"# ##0.00 F", 1234567.8, u"1234 567,80 F"},
        {u"# ##0.00 F", 1e12, u"1000000000 000,00 F"},
        {u"# ##0.00 F", -1234.5, u"-1 234,50 F"},
        {u"# ##0.00 F", -0.001, u" 0,00 F"},
        {u"# ##0.00 F", -0.005, u"- 0,01 F"},
        {u"# ##0.00 F", -12.5, u"- 12,50 F"},
        {u"# ##0.00 F", 999.999, u"1 000,00 F"},
        // Rounding on the decimal the user typed, halves away from zero
        {u"# ##0.00 F", 1.005, u" 1,01 F"},
        {u"# ##0.00 F", 2.675, u" 2,68 F"},
        {u"0.00", 0.125, u"0,13"},
        {u"0.00", 0.285, u"0,29"},
        {u"0.00", -2.675, u"-2,68"},
        {u"0.00", 9.995, u"10,00"},
        {u"0.00", 123456789.125, u"123456789,13"},
        {u"0.00", 1e15, u"1000000000000000,00"},
        {u"0", 2.5, u"3"},
        {u"0", -2.5, u"-3"},
        {u"0", 99.5, u"100"},
        {u"0", 1234.4, u"1234"},
        {u"0", -0.4, u"0"},
        // Zero section
        {u"# ##0.00 F;;#", 1234.5, u"1 234,50 F"},
        {u"# ##0.00 F;;#", -1234.5, u"-1 234,50 F"},
        {u"# ##0.00 F;;#", 0.5, u" 0,50 F"},
        {u"# ##0.00 F;;#", 0, u""},
        {u"# ##0.00 F;;#", 0.001, u""},
        {u"# ##0.00 F;;#", -0.001, u""},
        {u"0.00;;Néant", 0, u"Néant"},
        {u"0.00;;", 0, u"0,00"},
        // Negative section, applied to the absolute value
        {u"# ##0.00 F;- # ##0.00 F;#", 1234.5, u"1 234,50 F"},
        {u"# ##0.00 F;- # ##0.00 F;#", -1234.5, u"- 1 234,50 F"},
        {u"# ##0.00 F;- # ##0.00 F;#", -250, u"-  250,00 F"},
        {u"# ##0.00 F;- # ##0.00 F;#", -25, u"-  25,00 F"},
        {u"# ##0.00 F;- # ##0.00 F;#", 12.3, u" 12,30 F"},
        {u"# ##0.00 F;- # ##0.00 F;#", 0, u""},
        {u"0.00;(0.00)", -3.5, u"(3,50)"},
        {u"0.00;", -1, u"-1,00"},
        // "#" and "0" places
        {u"#", 0, u""},
        {u"#", 7, u"7"},
        {u"#", 0.4, u""},
        {u"#.##", 0.5, u",5"},
        {u"#.##", 5, u"5"},
        {u"#.##", 1.1, u"1,1"},
        {u"#.##", 1.005, u"1,01"},
        {u"0.0#", 2.5, u"2,5"},
        {u"0.0#", 2.25, u"2,25"},
        {u"000", 7, u"007"},
        {u"0#0", 5, u"005"},
        {u"00 00", 5, u"00 05"},
        {u".00", 12.5, u"12,50"},
        // Literals around and between the places are always copied
        {u"Total : # ##0 F", 1234, u"Total : 1 234 F"},
        {u"Total : # ##0 F", 5, u"Total :  5 F"},
        {u"#-##-##", 5, u"--5"},
        {u"00 00", 12345, u"123 45"},
        // No mask: the plain number
        {u"", 1234.5, u"1234,5"},
    };
    expectShown(cases);
}

TEST(MaskFormatter, MoneyGroupsThousandsWithTwoDecimals)
{
    // Unlike the mask "# ##0.00 F", which places a single space, money separates each group of
    // three digits: -1234567.8 gives "-1 234 567,80 F". It also leaves no leading space on small
    // amounts, and 999.995 carries over into a new group as "1 000,00 F".
    const struct {
        double value;
        const char* expected;
    } cases[] = {
        {1234.5, "1 234,50 F"},
        {-1234567.8, "-1 234 567,80 F"},
        {0, "0,00 F"},
        {-0.001, "0,00 F"},
        {0.125, "0,13 F"},
        {999.995, "1 000,00 F"},
        {12, "12,00 F"},
        {123456, "123 456,00 F"},
        {1e12, "1 000 000 000 000,00 F"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(MaskFormatter::money(c.value).toStdString(), c.expected);
    }
}

// Amounts read from the books are mostly whole cents, some whole ten-thousandths; the
// others (a sum that drifted, a huge or tiny value) must round on their shortest text all
// the same, on either side of every limit where that text changes its form.
TEST(MaskFormatter, RoundsAwkwardAmountsOnTheirShortestText)
{
    const MaskCase cases[] = {
        {u"# ##0.00 F;;#", 0.1 + 0.2, u" 0,30 F"},
        {u"0.0000", 0.1 + 0.2, u"0,3000"},
        {u"0.00000000000000000", 0.1 + 0.2, u"0,30000000000000004"},
        {u"0.000", 1.0005, u"1,001"},
        {u"0.000", 1.00049999, u"1,000"},
        {u"0.000", 2.0045, u"2,005"},
        {u"0.00", 0.00005, u"0,00"},
        {u"0.0000", 0.00005, u"0,0001"},
        {u"0.0000", 0.00004999, u"0,0000"},
        {u"0.0000", 0.0001, u"0,0001"},
        {u"0.00", 1.23455, u"1,23"},
        {u"0.0000", 1.23455, u"1,2346"},
        {u"0.0000", 1.23445, u"1,2345"},
        {u"0.00000", 1.2345, u"1,23450"},
        {u"0.00", 99999999999.995, u"100000000000,00"},
        {u"0.00", 99999999999.985, u"99999999999,99"},
        {u"0.0000", 99999999999.9999, u"99999999999,9999"},
        {u"0.00", 100000000000.005, u"100000000000,01"},
        {u"0.00", 1e11, u"100000000000,00"},
        {u"0.00", 123456789012.345, u"123456789012,35"},
        {u"#.####", 676866042885.112, u"676866042885,112"},
        {u"0.0000", 676866042885.112, u"676866042885,1120"},
        {u"0.00", 9007199254740993.0, u"9007199254740992,00"},
        {u"0.00", 1e-300, u"0,00"},
        {u"0.00", 4.9e-324, u"0,00"},
        {u"0", 1e20, u"100000000000000000000"},
        {u"0", 0.5, u"1"},
        {u"0", 0.49999999999999994, u"0"},
        {u"#.####", 0.0625, u",0625"},
        {u"# ##0.00 F;- # ##0.00 F;#", -0.005, u"-  0,01 F"},
        {u"# ##0.00 F;- # ##0.00 F;#", -0.0049, u""},
        {u"# ##0.00 F;- # ##0.00 F;#", -99999.995, u"- 100 000,00 F"},
        {u"# ##0.00 F;;#", 12345678.905, u"12345 678,91 F"},
        {u"# ##0.00 F;;#", 0.015, u" 0,02 F"},
        {u"# ##0.00 F;;#", 1.115, u" 1,12 F"},
    };
    expectShown(cases);
}

// Whole cents, as the books hold them, shown through the program's masks and its money
// format, against the same figures written out from the cents themselves.
TEST(MaskFormatter, ShowsWholeCentsAsTheirDigits)
{
    const auto grouped = [](qint64 units) {
        QString digits = QString::number(units);
        for (qsizetype i = digits.size() - 3; i > 0; i -= 3)
            digits.insert(i, u' ');
        return digits;
    };
    QRandomGenerator random(20230101);
    for (int i = 0; i < 20000; ++i) {
        // Every size of amount, up to a hundred thousand million.
        const qint64 cents = qint64(random.bounded(std::pow(10.0, 1 + i % 13)));
        const double amount = double(cents) / 100.0;
        const qint64 units = cents / 100;
        const QString decimals = QStringLiteral(",%1").arg(cents % 100, 2, 10, QLatin1Char('0'));
        SCOPED_TRACE(cents);
        const QString money = grouped(units) + decimals + QStringLiteral(" F");
        ASSERT_EQ(MaskFormatter::money(amount), money);
        ASSERT_EQ(MaskFormatter::money(-amount), cents == 0 ? money : u'-' + money);

        // "# ##0.00 F" groups its last three integer digits; the first place takes the rest,
        // and shows a space where there are none.
        const QString integer = QString::number(units);
        const QString masked = (integer.size() > 3 ? integer.left(integer.size() - 3) + u' ' + integer.right(3)
                                                   : u' ' + integer)
            + decimals + QStringLiteral(" F");
        ASSERT_EQ(MaskFormatter::format(QStringLiteral("# ##0.00 F;;#"), amount), cents == 0 ? QString() : masked);
        ASSERT_EQ(MaskFormatter::format(QStringLiteral("# ##0.00 F;- # ##0.00 F;#"), -amount),
                  cents == 0 ? QString() : QStringLiteral("- ") + masked);
    }
}

TEST(MaskFormatter, ShowsNothingForNonFiniteValues)
{
    // NaN and both infinities have no digits to place, so even the literal " F" must not appear.
    for (double value : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                         -std::numeric_limits<double>::infinity()}) {
        SCOPED_TRACE(value);
        // A null QString compares equal to an empty one, so either result passes here.
        EXPECT_EQ(MaskFormatter::format(QStringLiteral("# ##0.00 F"), value), QString());
        EXPECT_EQ(MaskFormatter::money(value), QString());
    }
}

} // namespace
