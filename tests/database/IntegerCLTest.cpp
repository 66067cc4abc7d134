// Integer conversion with a default, and clamping of negatives.
#include "database/IntegerCL.h"

#include "foundation/SystemTL.h"

#include <gtest/gtest.h>

#include <limits>

TEST(TInteger, VarToIntDefFallsBackOnEveryValueWithoutAnInteger) {
    struct Case {
        const char* What;
        Variant Value;
        int Default;
        int Expected;
    };
    // Each convertible value is paired with a default that differs from its result, so a wrong
    // fall-back shows. Null takes the default while Empty converts to 0 and ignores its 8. True
    // becomes -1, as in a Variant's Boolean, and 2.5 becomes 2 where rounding half up would give
    // 3.
    const Case cases[] = {
        {"Null", Null(), -1, -1},
        {"empty text", Variant(u""), 7, 7},
        {"text 12", Variant(u"12"), -1, 12},
        {"text -3", Variant(u"-3"), 0, -3},
        {"text x", Variant(u"x"), 5, 5},
        {"integer", Variant(42), -1, 42},
        {"zero is a value, not a fall-back", Variant(0), 9, 0},
        {"Boolean True", Variant(true), 0, -1},
        {"double rounds half to even", Variant(2.5), 0, 2},
        {"Empty reads as 0", Unassigned(), 8, 0},
        {"beyond 32 bits", Variant(int64_t(std::numeric_limits<int>::max()) + 1), 3, 3},
        {"array", VarArrayOf({Variant(1)}), 4, 4},
    };
    for (const Case& c : cases) EXPECT_EQ(TInteger::VarToIntDef(c.Value, c.Default), c.Expected) << c.What;
}

TEST(TInteger, NegAsZeroClampsNegativesOnly) {
    EXPECT_EQ(TInteger::NegAsZero(-5), 0);
    // The smallest int has no positive counterpart, so this case would catch a clamp that works by
    // negating.
    EXPECT_EQ(TInteger::NegAsZero(std::numeric_limits<int>::min()), 0);
    EXPECT_EQ(TInteger::NegAsZero(0), 0);
    EXPECT_EQ(TInteger::NegAsZero(5), 5);
}

TEST(TInteger, IntegerCSVRebuildsAListOfWholeNumbersOrRefusesIt) {
    struct Case {
        const char16_t* List;
        const char16_t* Expected;  // nullptr: refused
    };
    // An accepted list is written anew from its numbers: ' 3 , 05,-1' loses its blanks and leading
    // zero and becomes '3,5,-1'. One bad or empty element refuses the whole list, as does
    // 2147483648, one above the largest int.
    const Case cases[] = {
        {u"", u""},
        {u"  ", u""},
        {u"7", u"7"},
        {u" 3 , 05,-1", u"3,5,-1"},
        {u"1,x", nullptr},
        {u"1,,2", nullptr},
        {u"1,", nullptr},
        {u",1", nullptr},
        {u"1 2", nullptr},
        {u"1;2", nullptr},
        {u"1) OR (1=1", nullptr},
        {u"2147483648", nullptr},
    };
    for (const Case& c : cases) {
        if (c.Expected) {
            EXPECT_EQ(TInteger::IntegerCSV(c.List, u"TGuestFX", u"SelectRooms"), c.Expected) << U8(c.List);
            continue;
        }
        try {
            TInteger::IntegerCSV(c.List, u"TGuestFX", u"SelectRooms");
            ADD_FAILURE() << "accepted " << U8(c.List);
        } catch (const EVelmoraException& e) {
            // The class and method names passed in form the start of the message, so the error
            // points to the caller.
            EXPECT_EQ(e.Message(), u"TGuestFX.SelectRooms: '" + String(c.List) +
                                       u"' is not a list of whole numbers separated by commas");
        }
    }
}
