// The compiled data of the settings catalogue, as HotelSetupSettings.cpp (generated) holds it: one
// constant row per setting and the texts of the enumerations. The catalogue that the program reads
// and changes is made from the rows on first use.
#pragma once

#include "domain/settings/HotelSetupTL.h"

#include <array>
#include <cstdint>

// A text of the compiled data: where it starts in SettingTexts and how long it is. The tables of these
// hold no pointers, so that loading the module has nothing to fix up in them and leaves their pages
// alone until they are read.
struct TSettingText {
    std::uint32_t From;
    std::uint32_t Length;

    StringView View() const;
};

// Every text of the compiled rows and every setting's name, one after another, each once.
extern const char16_t SettingTexts[];

inline StringView TSettingText::View() const { return StringView(SettingTexts + From, Length); }

struct TCompiledSetting {
    TSetting SettingType;
    TTabPageName Tab;
    TSettingKind Kind;
    bool PH;
    TSettingText SearchKey;  // empty: start-up gives the name less its first two characters
    TSettingText Default;
    bool Credential;  // a password, access code, PIN, key or user name of an outside service
};

// The settings' names as texts, by ordinal.
struct TSettingNames {
    std::array<TSettingText, SettingCount> Texts;

    static constexpr size_t size() { return SettingCount; }
    StringView operator[](size_t Ordinal) const { return Texts[Ordinal].View(); }
};

extern const std::array<TCompiledSetting, SettingCount> CompiledSettings;
extern const TSettingNames SettingNames;
extern const std::array<const char16_t*, TabPageNameCount> TabPageNames;
