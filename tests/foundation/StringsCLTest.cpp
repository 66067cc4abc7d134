// String-list helpers: joining, trimming, searching and expanding number ranges.
#include "foundation/StringsCL.h"

#include <gtest/gtest.h>

namespace {

TEST(StringsCLTest, GetNumbersExpandsRanges) {
    struct Case {
        const char16_t* text;
        const char16_t* numbers;
    } cases[] = {
        {u"1,3-5,8", u"1,3,4,5,8"},
        {u"5-3", u""},  // a falling range gives nothing
        {u"1,5-3,2", u"1,2"},
        {u"1,,3", u"1"},  // the first empty piece ends the walk
        {u"1,3,", u"1,3"},
        {u"1,a", u""},           // other characters
        {u"2-4-9", u"2,3,4,9"},  // what follows a second range mark is taken as it is
        {u"-4", u""},
        {u"", u""},
    };
    for (const Case& c : cases) EXPECT_EQ(U8(TTStrings::GetNumbers(c.text, u',', u'-')), U8(c.numbers)) << U8(c.text);
}

TEST(StringsCLTest, GetNumbersRefusesAHugeRangeInsteadOfExhaustingMemory) {
    EXPECT_EQ(TTStrings::GetNumbersStringList(u"1-2000000000", u',', u'-'), nullptr);
    EXPECT_EQ(U8(TTStrings::GetNumbers(u"1-2000000000", u',', u'-')), "");
    EXPECT_EQ(TTStrings::GetNumbersStringList(u"1-99999000,1-5000", u',', u'-'), nullptr);
    const auto list = TTStrings::GetNumbersStringList(u"1-100000", u',', u'-');
    ASSERT_TRUE(list);
    EXPECT_EQ(list->Count(), TTStrings::MaxNumbers);
    EXPECT_EQ(TTStrings::GetNumbersStringList(u"1-100000,7", u',', u'-'), nullptr);
}

TEST(StringsCLTest, ToCSVTrimAndSearch) {
    TStringList list;
    EXPECT_EQ(U8(TTStrings::ToCSV(list, u",", u"(", u")")), "");
    list.Add(u" a ");
    list.Add(u"b ");
    EXPECT_EQ(U8(TTStrings::ToCSV(list, u", ", u"(", u")")), "( a , b )");
    TTStrings::TrimRight(list);
    EXPECT_EQ(U8(TTStrings::ToCSV(list, u"|", u"", u"")), " a|b");
    TTStrings::Trim(list);
    EXPECT_EQ(U8(TTStrings::ToCSV(list, u"|", u"", u"")), "a|b");
    EXPECT_TRUE(TTStrings::StrInStr(u"ot", u"hotel"));
    EXPECT_FALSE(TTStrings::StrInStr(u"el", String(u"hot\0el", 6)));  // up to the NUL
    EXPECT_TRUE(TTStrings::StrInStringList(u"b", list));
    EXPECT_FALSE(TTStrings::StrInStringList(u"c", list));
}

}  // namespace
