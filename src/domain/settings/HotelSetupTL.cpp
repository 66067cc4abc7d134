// The names of the settings' enumerations as texts.
#include "domain/settings/HotelSetupTL.h"

#include "domain/settings/HotelSetupRows.h"

namespace {

// Gives enumeration values their names by indexing tables with the ordinal, so the table below
// must keep the order of TSettingKind.
constexpr std::array<const char16_t*, SettingKindCount> SettingKindEnumNames{
    u"skUnknown", u"skString", u"skBoolean",  u"skInteger",         u"skTime",
    u"skColor",   u"skFloat",  u"skDateTime", u"skDateTimeYYYYMMDD"};

template <size_t N> String NameAt(const std::array<const char16_t*, N>& Names, unsigned Ordinal) {
    // With nine kinds, ordinal 8 gives the last name, while 9 fails the test and gives an empty
    // text instead of reading past the table.
    return Ordinal < N ? String(Names[Ordinal]) : String();
}

}  // namespace

String EnumName(TSetting ASetting) {
    return static_cast<size_t>(ASetting) < SettingNames.size() ? String(SettingNames[ASetting]) : String();
}
String EnumName(TSettingKind AKind) { return NameAt(SettingKindEnumNames, AKind); }
String EnumName(TTabPageName ATab) { return NameAt(TabPageNames, ATab); }
