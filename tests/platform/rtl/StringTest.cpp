/*
 * Checks the string helpers and the class names of objects: UTF-8 conversion in both directions,
 * one-based searching and cutting, trimming, integer text and the inheritance test. Lengths and
 * positions count UTF-16 code units, and positions outside the text are clipped instead of
 * raising.
 */
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/String.h"

#include <gtest/gtest.h>

TEST(String, Utf8RoundTripKeepsSurrogatePairsAndUmlauts) {
    const std::string text = "Sammanst\xC3\xA4lld \xC3\x96verf\xC3\xB6ring \xF0\x9F\x98\x80";
    const String s = Utf8ToString(text);
    // The words take 12 and 10 units, the two blanks 2 and the emoji 2; each umlaut is two bytes
    // in UTF-8 but one unit here.
    EXPECT_EQ(Length(s), 26);  // the emoji is two code units
    EXPECT_EQ(StringToUtf8(s), text);
}

// A sequence cut short near the end of the text is one replacement character; what follows it is kept.
TEST(String, Utf8CutShortBeforeTheEndKeepsWhatFollows) {
    // The literals are split before c because c is a hex digit and would otherwise become part of
    // the escape.
    const struct {
        const char* Utf8;
        const char16_t* Text;
    } cases[] = {
        {"ab\xE0"
         "c",
         u"ab\uFFFDc"},
        {"ab\xF0\x9F"
         "c",
         u"ab\uFFFDc"},
        {"ab\xF0\x9F\x98", u"ab\uFFFD"},
        {"\xE2\x82", u"\uFFFD"},
        {"\xC3", u"\uFFFD"},
    };
    for (const auto& c : cases) EXPECT_EQ(Utf8ToString(c.Utf8), c.Text) << c.Utf8;
}

TEST(String, PositionsAndCutsAreOneBasedAndClipped) {
    EXPECT_EQ(Pos(u"b", u"abcb"), 2);
    EXPECT_EQ(Pos(u"b", u"abcb", 3), 4);
    EXPECT_EQ(Pos(u"", u"abc"), 0);
    EXPECT_EQ(Pos(u"x", u"abc"), 0);
    EXPECT_EQ(Copy(u"abcdef", 2, 3), u"bcd");
    // A start below 1 counts as 1 and the count is not shortened for it, so two characters still
    // come back.
    EXPECT_EQ(Copy(u"abcdef", 0, 2), u"ab");
    EXPECT_EQ(Copy(u"abcdef", 5, 100), u"ef");
    EXPECT_EQ(Copy(u"abcdef", 7, 1), u"");
    EXPECT_EQ(Copy(u"abcdef", 2, -1), u"");
    String s = u"abcdef";
    Delete(s, 2, 2);
    EXPECT_EQ(s, u"adef");
    Insert(u"XY", s, 100);
    EXPECT_EQ(s, u"adefXY");
}

TEST(String, TrimRemovesBlanksAndControlCharacters) {
    EXPECT_EQ(Trim(u" \t\r\n a b \x01"), u"a b");
    EXPECT_EQ(TrimLeft(u"  a "), u"a ");
    EXPECT_EQ(TrimRight(u"  a "), u"  a");
    EXPECT_EQ(Trim(u"   "), u"");
}

TEST(String, IntegerConversions) {
    EXPECT_EQ(IntToStr(-5), u"-5");
    EXPECT_EQ(IntToHex(255, 4), u"00FF");
    EXPECT_EQ(StrToInt(u" 42 "), 42);
    EXPECT_EQ(StrToInt(u"$1F"), 31);
    // Written as a subtraction because 2147483648 does not fit an int. The same digits without the
    // sign are one too many, so the next line gets its default.
    EXPECT_EQ(StrToInt(u"-2147483648"), -2147483647 - 1);
    EXPECT_EQ(StrToIntDef(u"2147483648", 7), 7);
    EXPECT_EQ(StrToIntDef(u"12a", 7), 7);
    EXPECT_THROW(StrToInt(u"abc"), EConvertError);
    EXPECT_TRUE(SameText(u"Customer", u"CUSTOMER"));
    EXPECT_LT(CompareText(u"a", u"B"), 0);
}

TEST(Object, ClassNamesAndInheritance) {
    EConvertError e(u"x");
    EXPECT_EQ(e.ClassName(), u"EConvertError");
    EXPECT_TRUE(e.InheritsFrom(Exception::StaticClass()));
    // The test looks upwards only: a base class object does not inherit from a class derived from
    // it.
    EXPECT_FALSE(Exception(u"y").InheritsFrom(EConvertError::StaticClass()));
    EXPECT_STREQ(e.what(), "x");
}
