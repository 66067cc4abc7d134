// The compiled data of the settings catalogue, as HotelSetupSettings.cpp (generated) holds it: one
// constant row per setting and the texts of the enumerations. The catalogue that the program reads
// and changes is made from the rows on first use.
#pragma once

#include "domain/settings/HotelSetupTL.h"

#include <array>

struct TCompiledSetting {
    TSetting SettingType;
    TTabPageName Tab;
    TSettingKind Kind;
    bool PH;
    const char16_t* SearchKey;   // empty: start-up gives the name less its first two characters
    const char16_t* Default;
    bool Credential;   // a password, access code, PIN, key or user name of an outside service
};

extern const std::array<TCompiledSetting, SettingCount> CompiledSettings;
extern const std::array<const char16_t*, SettingCount> SettingNames;
extern const std::array<const char16_t*, TabPageNameCount> TabPageNames;
