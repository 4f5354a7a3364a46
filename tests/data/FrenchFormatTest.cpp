/*
 * Checks the conversions between values and French text: dates written day first, decimals with a
 * comma, and whole numbers. The parsers return an optional that is empty for refused text, so the
 * tables pair each input with a value or with a refusal. The last test joins both directions,
 * feeding formatted decimals back to the parser.
 */
#include "data/FrenchFormat.h"

#include <gtest/gtest.h>

#include <limits>

using data::FrenchFormat;

namespace {

TEST(FrenchFormat, FormatsDatesAsDayMonthYear)
{
    EXPECT_EQ(FrenchFormat::formatDate(QDate(2024, 3, 5)).toStdString(), "05/03/2024");
    EXPECT_EQ(FrenchFormat::formatDate(QDate(1999, 12, 31)).toStdString(), "31/12/1999");
    // An invalid date gives empty text.
    EXPECT_EQ(FrenchFormat::formatDate(QDate()), QString());
}

TEST(FrenchFormat, ParsesTypedDates)
{
    // Two-digit years turn at 50: 49 becomes 2049 and 50 becomes 1950. A year of three digits is
    // refused, and so is a day of three. Days are checked against the real month, so 29/02 passes
    // in 2024 and not in 2023.
    const struct {
        const char16_t* text;
        QDate expected; // null: not a date
    } cases[] = {
        {u"5/3/2024", QDate(2024, 3, 5)},
        {u"05/03/2024", QDate(2024, 3, 5)},
        {u"  05/03/2024 ", QDate(2024, 3, 5)},
        {u"29/02/2024", QDate(2024, 2, 29)},
        {u"05/03/24", QDate(2024, 3, 5)},
        {u"05/03/00", QDate(2000, 3, 5)},
        {u"05/03/49", QDate(2049, 3, 5)},
        {u"05/03/50", QDate(1950, 3, 5)},
        {u"05/03/99", QDate(1999, 3, 5)},
        {u"29/02/2023", QDate()},
        {u"31/02/2024", QDate()},
        {u"31/04/2024", QDate()},
        {u"00/01/2024", QDate()},
        {u"01/00/2024", QDate()},
        {u"01/13/2024", QDate()},
        {u"01/01/0000", QDate()},
        {u"05/03/202", QDate()},
        {u"05/03/2024x", QDate()},
        {u"005/03/2024", QDate()},
        {u"05-03-2024", QDate()},
        {u"2024-03-05", QDate()},
        {u"5/3", QDate()},
        {u"abc", QDate()},
        {u"", QDate()},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        SCOPED_TRACE(text.toStdString());
        const std::optional<QDate> parsed = FrenchFormat::parseDate(text);
        // An invalid QDate in the table stands for a refusal. A mismatch here ends the test, so
        // the comparison below has a valid expected date.
        ASSERT_EQ(parsed.has_value(), c.expected.isValid());
        if (parsed) {
            EXPECT_EQ(*parsed, c.expected);
        }
    }
}

TEST(FrenchFormat, ParsesTypedDecimals)
{
    // Comma and point both serve as the decimal mark, but one at most, so "1.234,5" is refused and
    // the point doesn't group thousands. Groups are split by one plain, no-break or narrow
    // no-break space and hold three digits after a first group of one to three: "1 234" passes,
    // "1234 567" and "1 2345" don't. Digits may be absent on one side of the mark, not on both.
    const struct {
        const char16_t* text;
        std::optional<double> expected;
    } cases[] = {
        {u"1234,5", 1234.5},
        {u"1234.5", 1234.5},
        {u"1 234,5", 1234.5},
        {u"1\u00A0234,5", 1234.5},
        {u"1\u202F234,5", 1234.5},
        {u"1 234 567,89", 1234567.89},
        {u"1 234.5", 1234.5},
        {u" 12,5 ", 12.5},
        {u"-3", -3.0},
        {u"+3", 3.0},
        {u"-0,25", -0.25},
        {u",5", 0.5},
        {u"0,1", 0.1},
        {u"12,", 12.0},
        {u"12 34", std::nullopt},
        {u"1 2345", std::nullopt},
        {u"1234 567", std::nullopt},
        {u"1  234", std::nullopt},
        {u"1 234,5 6", std::nullopt},
        {u"1,234,5", std::nullopt},
        {u"1.234,5", std::nullopt},
        {u"12a", std::nullopt},
        {u"- 3", std::nullopt},
        {u"--1", std::nullopt},
        {u"-", std::nullopt},
        {u",", std::nullopt},
        {u"", std::nullopt},
        {u"   ", std::nullopt},
        {u"1e5", std::nullopt},
        {u"inf", std::nullopt},
        {u"nan", std::nullopt},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(FrenchFormat::parseDecimal(text), c.expected);
    }
}

TEST(FrenchFormat, RefusesDecimalsBeyondDoubleRange)
{
    // A number of 400 digits exceeds the double range of about 1.8e308 and is refused instead of
    // becoming infinity.
    EXPECT_EQ(FrenchFormat::parseDecimal(QString(400, u'9')), std::nullopt);
}

TEST(FrenchFormat, ParsesTypedIntegers)
{
    // Both ends of the 64-bit range are accepted, and one above the maximum is refused rather than
    // wrapped. A decimal mark is refused too, with no rounding.
    const struct {
        const char16_t* text;
        std::optional<qint64> expected;
    } cases[] = {
        {u"123", 123},
        {u"0", 0},
        {u" 42 ", 42},
        {u"-45", -45},
        {u"+7", 7},
        {u"1 234 567", 1234567},
        {u"1\u00A0234", 1234},
        {u"1\u202F234", 1234},
        {u"9223372036854775807", std::numeric_limits<qint64>::max()},
        {u"-9223372036854775808", std::numeric_limits<qint64>::min()},
        {u"9223372036854775808", std::nullopt},
        {u"12,5", std::nullopt},
        {u"12.5", std::nullopt},
        {u"12 34", std::nullopt},
        {u"1e3", std::nullopt},
        {u"abc", std::nullopt},
        {u"-", std::nullopt},
        {u"", std::nullopt},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(FrenchFormat::parseInteger(text), c.expected);
    }
}

TEST(FrenchFormat, FormatsDecimalsForEditing)
{
    // Negative zero loses its sign, and large or small values are written out without an exponent.
    // The sum 0.1 + 0.2 keeps all 17 digits, since fewer would read back as a different double.
    const struct {
        double value;
        const char* expected;
    } cases[] = {
        {1234.5, "1234,5"},
        {0.1, "0,1"},
        {-3, "-3"},
        {0, "0"},
        {-0.0, "0"},
        {0.1 + 0.2, "0,30000000000000004"},
        {123456789012.34, "123456789012,34"},
        {1e15, "1000000000000000"},
        {1e-7, "0,0000001"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(FrenchFormat::formatDecimal(c.value).toStdString(), c.expected);
    }
}

TEST(FrenchFormat, EditedDecimalsReadBackUnchanged)
{
    // Equality is exact here. The parser refuses exponents, so even 1e300 and 5e-324, the smallest
    // positive double, have to be formatted as plain digits to come back.
    for (double value : {1234.5, -0.1, 2.675, 1.0 / 3, 123456789.123456, 1e300, 5e-324}) {
        SCOPED_TRACE(value);
        EXPECT_EQ(FrenchFormat::parseDecimal(FrenchFormat::formatDecimal(value)), value);
    }
}

} // namespace
