// Character sets: membership of the codes 0 to 255 only.
#include "platform/rtl/CharSet.h"

#include <gtest/gtest.h>

namespace {

TEST(CharSetTest, HoldsOnlyTheCodesUpTo255) {
    const TSysCharSet digits = TSysCharSet::Range(u'0', u'9');
    EXPECT_TRUE(digits.Contains(u'0'));
    EXPECT_TRUE(digits.Contains(u'9'));
    EXPECT_FALSE(digits.Contains(u'a'));
    const TSysCharSet s = digits + TSysCharSet{u',', u'\u00E6', u'\u0130'} + TSysCharSet::Range(u'\u00FE', u'\u0101');
    EXPECT_TRUE(s.Contains(u','));
    EXPECT_TRUE(s.Contains(u'\u00E6'));
    EXPECT_TRUE(s.Contains(u'\u00FF'));
    EXPECT_FALSE(s.Contains(u'\u0130'));  // above 255: never a member
    EXPECT_FALSE(s.Contains(u'\u0100'));
    EXPECT_FALSE(s.Contains(static_cast<Char>(u'0' + 256)));  // the same low byte, not the same code
    EXPECT_EQ(s - digits, (TSysCharSet{u',', u'\u00E6', u'\u00FE', u'\u00FF'}));
    EXPECT_TRUE(TSysCharSet().Empty());
    EXPECT_EQ(TSysCharSet::Of(u"abc"), (TSysCharSet{u'c', u'b', u'a'}));
}

}  // namespace
