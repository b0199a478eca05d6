/*
 * Checks the conversion between user distances and text: unit names, formatting with a fixed
 * number of decimals for each unit, and the strict parser that reads such text back. Formatting
 * and parsing must agree with each other and use a decimal point whatever the C locale says.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>

#include "vxui/vxunitstext.h"

// Unit codes outside 0 to 2 give an empty abbreviation.
TEST(UnitsText, Names)
{
    EXPECT_EQ(GetStrUnitsAbbrev(0), "in");
    EXPECT_EQ(GetStrUnitsAbbrev(1), "mm");
    EXPECT_EQ(GetStrUnitsAbbrev(2), "mil");
    EXPECT_EQ(GetStrUnitsAbbrev(3), "");
    EXPECT_EQ(GetStrUnitsAbbrev(-1), "");
    EXPECT_EQ(GetStrUnitsName(1), "Millimetres");
}

// Trimming removes a bare decimal point along with the zeros, so 10.00 becomes 10. A negative
// value that rounds to zero loses its sign: -0.00001 mm reads 0.0000.
TEST(UnitsText, FormatTableReadsBack)
{
    struct Case {
        double v;
        int u;
        const char* text;
        const char* trimmed;
    };
    const std::vector<Case> cases = {
        {0.1, 0, "0.10000", "0.1"},     {1.27, 1, "1.2700", "1.27"},    {10, 2, "10.00", "10"},
        {-0.00001, 1, "0.0000", "0"},   {-2.5, 1, "-2.5000", "-2.5"},   {0.123456, 0, "0.12346", "0.12346"},
        {123456.789, 2, "123456.79", "123456.79"},                      {0, 1, "0.0000", "0"},
    };
    // A decimal-comma locale, where installed, must change nothing.
    const char* previous = std::setlocale(LC_ALL, nullptr);
    // Copied because a later setlocale call may overwrite the returned text.
    const std::string saved = previous ? previous : "C";
    std::setlocale(LC_ALL, "de_DE.UTF-8");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FormatVXUserDistance(c.v, c.u), c.text);
        EXPECT_EQ(FormatVXUserDistRemoveTrailingZeros(c.v, c.u), c.trimmed);
        double back = 99;
        ASSERT_TRUE(VXParseUserNumber(FormatVXUserDistance(c.v, c.u), &back));
        const double step = std::pow(10.0, -VXUserDistanceDecimals(c.u));
        EXPECT_NEAR(back, c.v, step / 2 + 1e-12);
    }
    std::setlocale(LC_ALL, saved.c_str());
}

// The whole text must be one plain decimal number; only blanks around it are forgiven. Exponents,
// grouping, a comma and the words nan and inf are refused.
TEST(UnitsText, ParseTable)
{
    struct Case {
        const char* text;
        bool ok;
        double value;
    };
    const std::vector<Case> cases = {
        {" 1.5 ", true, 1.5}, {"-2", true, -2}, {"+.5", true, 0.5}, {"3.", true, 3},
        {"", false, 0},       {".", false, 0},  {"1e3", false, 0},  {"1,5", false, 0},
        {"1.2.3", false, 0},  {"nan", false, 0}, {"inf", false, 0}, {"--1", false, 0},
        {"1 000", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A refused text must leave the caller's 42 in place.
        double v = 42;
        EXPECT_EQ(VXParseUserNumber(c.text, &v), c.ok);
        EXPECT_EQ(v, c.ok ? c.value : 42);
    }
}
