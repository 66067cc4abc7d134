// The names of the settings' enumerations as texts, which the store turns into search keys.
#include "domain/settings/HotelSetupTL.h"

#include <gtest/gtest.h>

// The comparison is exact, so odd spellings such as tpnMaintenence belong to the expected text; a
// tidied spelling on one side would give another search key.
TEST(HotelSetupTL, EnumNamesSpellEveryValueAndNothingOutsideTheEnumeration) {
    struct Case {
        String Got;
        const char16_t* Expected;
    };
    // Each enumeration is also asked for the value equal to its count, one past its last member:
    // with 1425 settings the last is 1424, and 1425 must give an empty text.
    const Case cases[] = {
        {EnumName(hsDUMMYdoNOTuse), u"hsDUMMYdoNOTuse"},
        {EnumName(haRealDeleteTransactionUserID), u"haRealDeleteTransactionUserID"},
        {EnumName(hsonlineAvailCalendarDepKlik), u"hsonlineAvailCalendarDepKlik"},
        {EnumName(hsQuornaDefaultResStatus), u"hsQuornaDefaultResStatus"},
        {EnumName(static_cast<TSetting>(SettingCount)), u""},
        {EnumName(skUnknown), u"skUnknown"},
        {EnumName(skDateTimeYYYYMMDD), u"skDateTimeYYYYMMDD"},
        {EnumName(static_cast<TSettingKind>(SettingKindCount)), u""},
        {EnumName(tpnArrangement), u"tpnArrangement"},
        {EnumName(tpnMaintenence), u"tpnMaintenence"},
        {EnumName(tpnNotShown), u"tpnNotShown"},
        {EnumName(static_cast<TTabPageName>(TabPageNameCount)), u""},
    };
    for (const Case& c : cases) EXPECT_EQ(c.Got, String(c.Expected));
}

// Pins the counts and the last members together, so a value added, removed or appended after the
// last one shows up here.
TEST(HotelSetupTL, EnumerationsHaveTheirSizesAndOrder) {
    EXPECT_EQ(SettingCount, 1425);
    EXPECT_EQ(hsQuornaDefaultResStatus, SettingCount - 1);
    EXPECT_EQ(TabPageNameCount, 48);
    EXPECT_EQ(tpnNotShown, TabPageNameCount - 1);
    EXPECT_EQ(skDateTimeYYYYMMDD, SettingKindCount - 1);
    // 1425 values do not fit in one byte, so a setting takes two; the 48 tabs fit in one.
    EXPECT_EQ(sizeof(TSetting), 2u);
    EXPECT_EQ(sizeof(TTabPageName), 1u);
    EXPECT_EQ(sizeof(TSettingKind), 1u);
    // A set of tabs holds all 48; a set of options is one byte.
    TTabPageNameSet tabs{tpnArrangement, tpnNotShown};
    EXPECT_TRUE(tabs.Contains(tpnNotShown));
    EXPECT_FALSE(tabs.Contains(tpnYield));
    EXPECT_EQ(sizeof(TSettingOptionSet), 1u);
    EXPECT_TRUE(TSettingOptionSet{shoBreakOnFirstDiffDefault}.Contains(shoBreakOnFirstDiffDefault));
}
