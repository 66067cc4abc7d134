// The hotel settings' types: the settings themselves (TSetting, one value per row of the catalogue), the
// kinds of their values, the tabs of the settings editor and the options of the settings master's read.
// The settings and tabs are generated from HotelSetup.settings (HotelSetupSettings.h).
#pragma once

#include "domain/settings/HotelSetupSettings.h"
#include "platform/rtl/EnumSet.h"
#include "platform/rtl/String.h"

#include <cstdint>

enum TSettingKind : std::uint8_t {
    skUnknown,
    skString,
    skBoolean,
    skInteger,
    skTime,
    skColor,
    skFloat,
    skDateTime,
    skDateTimeYYYYMMDD,
};
inline constexpr int SettingKindCount = 9;

using TTabPageNameSet = TEnumSet<TTabPageName, tpnNotShown>;

enum TSettingOption : std::uint8_t { shoBreakOnFirstDiffDefault };
using TSettingOptionSet = TEnumSet<TSettingOption, shoBreakOnFirstDiffDefault>;

// One row of the catalogue. Values and defaults are texts; Cached holds the value last read for the
// customer number in Loaded (0 the global value, a hotel's customer number, -1 nothing cached).
struct TSettingRecord {
    TTabPageName Tab = tpnNotShown;
    String SearchKey;  // the key of the setting's row in HotelSetup.SEARCHKEY
    String Default;
    String Cached;
    TSetting SettingType = hsDUMMYdoNOTuse;  // the row's own setting: equal to the row's index
    TSettingKind Kind = skUnknown;
    bool PH = false;  // may hold a separate value per hotel
    bool AG = false;  // never set, never read
    std::int32_t Loaded = -1;
};

// The names of the enumerations' values as texts ("hsHotelName", "skBoolean", "tpnBill"); an ordinal
// outside the enumeration gives an empty text.
String EnumName(TSetting ASetting);
String EnumName(TSettingKind AKind);
String EnumName(TTabPageName ATab);
