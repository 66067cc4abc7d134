#include "platform/text/AnsiText.h"

#include "platform/crypto/PasswordHash.h"

#include <gtest/gtest.h>

TEST(AnsiText, EveryLetterChangesCase) {
    EXPECT_EQ(AnsiUpperCase(u"sammanst\u00e4lld \u00f8re"), u"SAMMANST\u00c4LLD \u00d8RE");
    EXPECT_EQ(AnsiLowerCase(u"\u00c5SE ABC"), u"\u00e5se abc");
    EXPECT_EQ(AnsiUpperCase(u""), u"");
}

TEST(AnsiText, ComparisonFollowsTheCollationNotTheCodes) {
    EXPECT_LT(AnsiCompareStr(u"a", u"B"), 0);  // by codes "B" would come first
    EXPECT_NE(AnsiCompareStr(u"abc", u"ABC"), 0);
    EXPECT_EQ(AnsiCompareText(u"\u00e4bc", u"\u00c4BC"), 0);
    EXPECT_LT(AnsiCompareText(u"abc", u"ABD"), 0);
    EXPECT_TRUE(AnsiSameText(u"Berg", u"BERG"));
}

// Letter by letter, as the Windows build maps case: a text keeps its length, so "ß" and the "ﬁ"
// ligature stay as they are on both systems.
TEST(AnsiText, CaseChangesLetterByLetterAndKeepsTheLength) {
    const struct {
        const char16_t *text, *upper, *lower;
    } cases[] = {
        {u"Stra\u00dfe", u"STRA\u00dfE", u"stra\u00dfe"},
        {u"\ufb01le", u"\ufb01LE", u"\ufb01le"},
        {u"\u0141\u00f3d\u017a", u"\u0141\u00d3D\u0179", u"\u0142\u00f3d\u017a"},
        {u"\u03a9\u03bc\u03ad\u03b3\u03b1", u"\u03a9\u039c\u0388\u0393\u0391", u"\u03c9\u03bc\u03ad\u03b3\u03b1"},
        {u"\u0418\u043c\u044f", u"\u0418\u041c\u042f", u"\u0438\u043c\u044f"},
        {u"a\U0001F600b", u"A\U0001F600B", u"a\U0001F600b"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AnsiUpperCase(c.text), c.upper) << U8(c.text);
        EXPECT_EQ(AnsiLowerCase(c.text), c.lower) << U8(c.text);
    }
}

// The master password is compared in capitals: a hash made of "Straße" on one system matches on the
// other. The stored form here was made of "STRAßE" (1,000 iterations to keep the test short).
TEST(AnsiText, APasswordInCapitalsMatchesAHashMadeOnEitherSystem) {
    const String stored =
        u"pbkdf2-sha256$1000$000102030405060708090a0b0c0d0e0f$c9cde12b588bd3e6afb4f0872372b15eae34ebdd4e637a0cdf9a47bc9f4e5c6e";
    EXPECT_TRUE(PasswordHash::Matches(AnsiUpperCase(u"Stra\u00dfe"), stored));
    EXPECT_TRUE(PasswordHash::Matches(AnsiUpperCase(u"stra\u00dfe"), stored));
    EXPECT_FALSE(PasswordHash::Matches(AnsiUpperCase(u"Strasse"), stored));
}

// As words: a hyphen or an apostrophe counts only between texts that are otherwise equal, and then
// the text with fewer of them comes first.
TEST(AnsiText, HyphensAndApostrophesCountOnlyBetweenOtherwiseEqualTexts) {
    const struct {
        const char16_t *a, *b;
        int sign;  // of AnsiCompareStr(a, b) and AnsiCompareText(a, b)
    } cases[] = {
        {u"coop", u"co-op", -1},
        {u"co-op", u"cop", -1},
        {u"co-op", u"coo-p", -1},
        {u"co-op", u"co-op", 0},
        {u"O'Neill", u"Oneida", 1},
        {u"ONeill", u"O'Neill", -1},
        {u"-", u"", 1},
        {u"re-sign", u"resign", 1},
        {u"'a", u"b", -1},
        {u"co op", u"coop", -1},
        {u"m\u00fcller-l", u"m\u00fcllerk", 1},
    };
    auto sign = [](int r) { return (r > 0) - (r < 0); };
    for (const auto& c : cases) {
        EXPECT_EQ(sign(AnsiCompareStr(c.a, c.b)), c.sign) << U8(c.a) << " / " << U8(c.b);
        EXPECT_EQ(sign(AnsiCompareStr(c.b, c.a)), -c.sign) << U8(c.b) << " / " << U8(c.a);
        EXPECT_EQ(sign(AnsiCompareText(c.a, c.b)), c.sign) << U8(c.a) << " / " << U8(c.b);
    }
    EXPECT_LT(AnsiCompareStr(u"co-op", u"Coop"), 0);  // letter case before the hyphen
    EXPECT_EQ(AnsiCompareText(u"CO-OP", u"co-op"), 0);
    EXPECT_FALSE(AnsiSameText(u"co-op", u"COOP"));
}
