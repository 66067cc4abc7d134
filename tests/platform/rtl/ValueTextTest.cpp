// Numbers and Booleans read from text, and Booleans written, as the run-time library does it.
#include "platform/rtl/ValueText.h"

#include <gtest/gtest.h>

namespace {

TEST(ValueTextTest, ReadsFloatsWithTheDecimalSeparatorOfTheSettingsOnly) {
    const TFormatSettings point = TFormatSettings::Invariant();
    const TFormatSettings comma = TFormatSettings::Danish();
    // The other separator is refused, never skipped as a thousands mark, so 1,5 fails under the
    // point settings and 1.5 under the comma ones. Blanks and tabs around the number are accepted,
    // but not between the sign and the digits. Digits may be missing on one side of the separator,
    // while an exponent needs digits before and after it. A number too large for a double fails
    // instead of turning into infinity.
    struct Case {
        const char16_t* Text;
        const TFormatSettings* Settings;
        bool Ok;
        double Value;
    } cases[] = {
        {u"1.5", &point, true, 1.5},     {u"1,5", &point, false, 0},      {u"1,5", &comma, true, 1.5},
        {u"1.5", &comma, false, 0},      {u" 1.5", &point, true, 1.5},    {u"1.5 ", &point, true, 1.5},
        {u"\t1", &point, true, 1},       {u" -1.5 ", &point, true, -1.5}, {u"+3", &point, true, 3},
        {u"-0.25", &point, true, -0.25}, {u".5", &point, true, 0.5},      {u"5.", &point, true, 5},
        {u"12", &point, true, 12},       {u"1e3", &point, true, 1000},    {u"1.5e-3", &point, true, 0.0015},
        {u"1,000.5", &point, false, 0},  // no thousands separator
        {u"1.000,5", &comma, false, 0},  {u"", &point, false, 0},         {u"  ", &point, false, 0},
        {u"abc", &point, false, 0},      {u"1.5x", &point, false, 0},     {u"1 5", &point, false, 0},
        {u"1.2.3", &point, false, 0},    {u"- 1", &point, false, 0},      {u"1E", &point, false, 0},
        {u"E5", &point, false, 0},       {u"$10", &point, false, 0},      {u"inf", &point, false, 0},
        {u"nan", &point, false, 0},      {u"1e400", &point, false, 0},  // beyond a double
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(c.Text));
        // No case expects -99, so a call that fails but still writes its result would be noticed.
        double value = -99;
        EXPECT_EQ(TryStrToFloat(c.Text, value, *c.Settings), c.Ok);
        EXPECT_EQ(value, c.Ok ? c.Value : -99);  // untouched on failure
    }
}

TEST(ValueTextTest, ReadsBooleansAsNumbersOrTheBooleanWords) {
    // Text that reads as a number is true unless it is zero, so 0.0 and -0 are false and 1.5 is
    // true. Otherwise the whole text must be true or false in some letter case. Blanks are
    // accepted around a number but not around a word, and one-letter forms and hexadecimal are
    // refused.
    struct Case {
        const char16_t* Text;
        bool Ok;
        bool Value;
    } cases[] = {
        {u"1", true, true},        {u"0", true, false},     {u"-1", true, true},     {u"2", true, true},
        {u"0.0", true, false},     {u"1.5", true, true},    {u"1e3", true, true},    {u" 1", true, true},
        {u"1 ", true, true},       {u"-0", true, false},    {u"true", true, true},   {u"TRUE", true, true},
        {u"True", true, true},     {u"false", true, false}, {u"False", true, false}, {u"yes", false, false},
        {u"", false, false},       {u"  ", false, false},   {u"t", false, false},    {u"f", false, false},
        {u"0x1", false, false},    {u"$10", false, false},  {u"abc", false, false},  {u" true", false, false},
        {u"False ", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(c.Text));
        // Both starting values are tried, because a failing call that wrote false could not be
        // told from one that left false alone.
        for (bool start : {false, true}) {
            bool value = start;
            EXPECT_EQ(TryStrToBool(c.Text, value), c.Ok);
            EXPECT_EQ(value, c.Ok ? c.Value : start);
        }
    }
}

TEST(ValueTextTest, WritesBooleansAsNumbersOrWords) {
    // True is written as -1, the value with all bits set, and the words appear only when the
    // second argument asks for them.
    EXPECT_EQ(BoolToStr(true), u"-1");
    EXPECT_EQ(BoolToStr(false), u"0");
    EXPECT_EQ(BoolToStr(true, true), u"True");
    EXPECT_EQ(BoolToStr(false, true), u"False");
}

}  // namespace
