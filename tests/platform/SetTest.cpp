/*
 * Checks a set type over a four-member enumeration: membership, union by +, difference by -,
 * intersection by *, subset by <=, changes in place and the form as bits.
 */
#include "platform/rtl/Set.h"

#include <gtest/gtest.h>

namespace {
enum TColour { cRed, cGreen, cBlue, cGrey };
using TColours = TSet<TColour, 4>;
}  // namespace

TEST(Set, MembershipAndOperators) {
    constexpr TColours warm{cRed};
    TColours s{cRed, cBlue};
    EXPECT_TRUE(s.Contains(cRed));
    EXPECT_FALSE(s.Contains(cGreen));
    EXPECT_EQ(s.Size(), 2);
    EXPECT_EQ(s + TColours{cGreen}, (TColours{cRed, cGreen, cBlue}));
    EXPECT_EQ(s - warm, TColours{cBlue});
    EXPECT_EQ((s * TColours{cBlue, cGrey}), TColours{cBlue});
    EXPECT_TRUE(warm <= s);
    EXPECT_FALSE(s <= warm);
    s.Exclude(cRed).Include(cGrey);
    EXPECT_EQ(s, (TColours{cBlue, cGrey}));
    EXPECT_TRUE(TColours().Empty());
    // Members 1 to 3 set bits 1 to 3, binary 1110.
    EXPECT_EQ(TColours::Range(cGreen, cGrey).Bits(), 0b1110u);
    EXPECT_FALSE(s.Contains(static_cast<TColour>(70)));   // outside the enumeration
    // Bits beyond the four members are dropped, so 64 ones leave a set of 4.
    EXPECT_EQ(TColours::FromBits(~0ull).Size(), 4);
}
