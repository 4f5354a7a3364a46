/*
 * Pins down the text that MaskFormatter makes from a number, both through a display mask and as a
 * money amount. Tables of cases feed static calls and compare the whole resulting string, so no
 * state passes from one case to the next. Mask cases cover literals, rounding, the sections split
 * by semicolons and the fallback when a section is empty. Money and non-finite values have tests
 * of their own.
 */
#include "data/MaskFormatter.h"

#include <gtest/gtest.h>

#include <limits>

using data::MaskFormatter;

namespace {

// UTF-16 literals keep the accents in a mask such as the one with "Néant" independent of how
// narrow strings are encoded.
struct MaskCase {
    const char16_t* mask;
    double value;
    const char16_t* expected;
};

TEST(MaskFormatter, FormatsThroughMaskSections)
{
    // The leftmost place takes all the digits left over: 1234567.8 through "# ##0.00 F" gives
    // "1234 567,80 F", with a space only where the mask has one. The section is chosen after
    // rounding, so 0.001 with two decimals counts as zero and -0.001 loses its sign, while -0.005
    // rounds to 0.01 and keeps it.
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
    for (const MaskCase& c : cases) {
        const QString mask = QString::fromUtf16(c.mask);
        // Seventeen significant digits identify a double exactly, so a rounding failure shows the
        // value really stored: 1.005 is held slightly below 1.005, yet must still give 1,01.
        SCOPED_TRACE(QStringLiteral("mask \"%1\", value %2").arg(mask).arg(c.value, 0, 'g', 17).toStdString());
        EXPECT_EQ(MaskFormatter::format(mask, c.value).toStdString(), QString::fromUtf16(c.expected).toStdString());
    }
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
