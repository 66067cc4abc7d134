/*
 * Checks how a full name is put together from a layout in which the letters F, M and L stand for
 * the first, middle and last name, and that the default layout gives the last name first.
 */
#include "foundation/CustomerKL.h"
#include "foundation/StringCL.h"

#include <gtest/gtest.h>

TEST(StringCL, FormatFullNameFollowsTheLayout) {
    struct Case {
        const char16_t *Layout, *First, *Middle, *Last, *Expected;
    };
    // The layout is upper-cased before the names go in, so "and" becomes AND while the names keep
    // their case. In "Mr F L" the M is taken as the empty middle name, leaving R. A layout with
    // none of the letters falls back to the same form as an empty one, which drops a middle name
    // that has no first name.
    const Case cases[] = {
        {u"L, F", u"Anna", u"", u"Berg", u"Berg, Anna"},
        {u"L, F", u"Anna", u"", u"", u", Anna"},
        {u"L, F", u"", u"", u"Berg", u"Berg"},
        {u"l, f", u"Anna", u"", u"Berg", u"Berg, Anna"},
        {u"F M L", u"Anna", u"Maria", u"Berg", u"Anna Maria Berg"},
        {u"F M L", u"Anna", u"", u"Berg", u"Anna Berg"},
        {u"", u"Anna", u"Maria", u"Berg", u"Anna Maria Berg"},
        {u"", u"Anna", u"", u"Berg", u"Anna Berg"},
        {u"", u"", u"Maria", u"Berg", u"Berg"},
        {u"", u"Anna", u"", u"", u"Anna"},
        {u"(F L)", u"", u"", u"", u"()"},
        {u"Mr F L", u"Anna", u"", u"Berg", u"R Anna Berg"},
        {u"f and l", u"Anna", u"", u"Berg", u"Anna AND Berg"},
        {u"X", u"Anna", u"", u"Berg", u"Anna Berg"},
        {u"<L>, F M.", u"Anna", u"Maria", u"Berg", u"<Berg>, Anna Maria."},
        {u"F M L M", u"Anna", u"Maria", u"Berg", u"Anna Maria Berg M"},  // a fourth letter is layout text
        {u" L F ", u"Anna", u"", u"Berg", u"Berg Anna"},
    };
    for (const auto& c : cases) {
        // The function takes the last name before the middle one, unlike the order of the table's
        // columns.
        EXPECT_EQ(U8(TString::FormatFullName(c.Layout, c.First, c.Last, c.Middle)), U8(c.Expected))
            << "layout '" << U8(c.Layout) << "'";
    }
}

TEST(StringCL, DefaultNameFormatIsLastCommaFirst) {
    EXPECT_EQ(String(DefaultNameFormat), u"L, F");
    EXPECT_EQ(TString::FormatFullName(DefaultNameFormat, u"Anna", u"Berg", u""), u"Berg, Anna");
    EXPECT_EQ(TString::StaticClass()->ClassName(), u"TString");
}
