/*
 * Checks case conversion and comparison of UTF-16 text, with letters beyond ASCII and an empty
 * text among the inputs.
 */
#include "platform/text/AnsiText.h"

#include <gtest/gtest.h>

TEST(AnsiText, EveryLetterChangesCase) {
    EXPECT_EQ(AnsiUpperCase(u"sammanst\u00e4lld \u00f8re"), u"SAMMANST\u00c4LLD \u00d8RE");
    EXPECT_EQ(AnsiLowerCase(u"\u00c5SE ABC"), u"\u00e5se abc");
    EXPECT_EQ(AnsiUpperCase(u""), u"");
}

TEST(AnsiText, ComparisonFollowsTheCollationNotTheCodes) {
    EXPECT_LT(AnsiCompareStr(u"a", u"B"), 0);   // by codes "B" would come first
    // The Str form tells upper from lower case; the Text form ignores it, for ä and Ä too.
    EXPECT_NE(AnsiCompareStr(u"abc", u"ABC"), 0);
    EXPECT_EQ(AnsiCompareText(u"\u00e4bc", u"\u00c4BC"), 0);
    EXPECT_LT(AnsiCompareText(u"abc", u"ABD"), 0);
    EXPECT_TRUE(AnsiSameText(u"Berg", u"BERG"));
}
