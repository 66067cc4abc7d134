// FloatToStr and FormatFloat against the run-time library's texts.
#include "platform/rtl/FloatFormat.h"

#include <gtest/gtest.h>

namespace {

// Values keep 15 significant digits, so 123456789012345678 ends in ...346E17. The exponent form
// starts at 1E15 on the large side, and on the small side 0.00001 is still written out while 1E-6
// is not.
TEST(FloatToStrTest, GeneralFormatMatchesRunTimeLibrary) {
    struct Case {
        double value;
        const char16_t* text;
    } cases[] = {
        {0.0, u"0"},
        {0.1, u"0.1"},
        {-1.5, u"-1.5"},
        {1.0 / 3, u"0.333333333333333"},
        {1e14, u"100000000000000"},
        {999999999999999.0, u"999999999999999"},
        {1e15, u"1E15"},
        {1e16, u"1E16"},
        {123456789012345678.0, u"1.23456789012346E17"},
        {1.23e20, u"1.23E20"},
        {-2.5e30, u"-2.5E30"},
        {1e-5, u"0.00001"},
        {2.5e-5, u"0.000025"},
        {1e-6, u"1E-6"},
        {2.5e-6, u"2.5E-6"},
        {1e-100, u"1E-100"},
        {123456.789, u"123456.789"},
    };
    const TFormatSettings fs;
    for (const auto& c : cases) EXPECT_EQ(FloatToStr(c.value, fs), c.text) << c.value;
}

TEST(FloatToStrTest, UsesTheGivenDecimalSeparator) {
    TFormatSettings fs;
    fs.DecimalSeparator = u',';
    EXPECT_EQ(FloatToStr(0.25, fs), u"0,25");
    // The separator applies to the exponent form as well.
    EXPECT_EQ(FloatToStr(2.5e-6, fs), u"2,5E-6");
}

// Rounding follows the decimal digits, not the exact binary value: 2.675 is stored slightly below
// that number but still gives 2.68. A negative value that rounds to zero keeps its sign, "-0.00".
// A second section takes over negative values and supplies any sign itself, as in "(2.00)", and a
// third serves zero. At 1e20 the pattern gives way to the general form.
TEST(FormatFloatTest, PatternsRoundHalvesAwayFromZero) {
    struct Case {
        const char16_t* pattern;
        double value;
        const char16_t* text;
    } cases[] = {
        {u"0.00", -1.5, u"-1.50"},
        {u"0.00", 0.125, u"0.13"},
        {u"0.00", 2.675, u"2.68"},
        {u"0.00", 1.005, u"1.01"},
        {u"0.00", 0.005, u"0.01"},
        {u"0.00", -0.005, u"-0.01"},
        {u"0.00", -0.001, u"-0.00"},
        {u"0.00", 0, u"0.00"},
        {u"#,##0.00", 1234567.125, u"1,234,567.13"},
        {u"#,##0.00", -1234.5, u"-1,234.50"},
        {u"#,##0.00", 999.995, u"1,000.00"},
        {u"#,##0.00", 0, u"0.00"},
        {u"0", 2.5, u"3"},
        {u"0", 3.5, u"4"},
        {u"#,##0", 1234567, u"1,234,567"},
        {u"0.##", 1.5, u"1.5"},
        {u"0.00", 1e20, u"1E20"},
        {u"0.00;(0.00)", -2, u"(2.00)"},
        {u"0.00;-0.00;\"zero\"", 0, u"zero"},
        {u"\"EUR \"0.00", 3, u"EUR 3.00"},
    };
    const TFormatSettings fs;
    for (const auto& c : cases) EXPECT_EQ(FormatFloat(c.pattern, c.value, fs), c.text) << c.value;
}

TEST(FormatFloatTest, WritesTheSettingsSeparators) {
    TFormatSettings fs;
    fs.DecimalSeparator = u',';
    fs.ThousandSeparator = u' ';
    // The pattern is written with comma and point whatever the settings are; these only choose the
    // characters put out.
    EXPECT_EQ(FormatFloat(u"#,##0.00", -1234.5, fs), u"-1 234,50");
}

}  // namespace
