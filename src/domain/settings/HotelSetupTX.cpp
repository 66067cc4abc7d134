// The typed settings facade.
#include "domain/settings/HotelSetupTX.h"

#include "domain/settings/HotelSetupKL.h"
#include "domain/settings/HotelSetupMX.h"
#include "foundation/DateTimeKL.h"
#include "foundation/StringCL.h"
#include "platform/rtl/FloatFormat.h"

// Puts a typed face on the settings master. Each typed read or write first has CheckKind compare
// the catalogue's kind with the one the method stands for, then passes to THotelSetupMX. The typed
// writes turn their value into text and meet in SetSetting, which runs the master's write in a
// transaction of its own. Setting and SetSetting themselves take texts of any kind and check none.
THotelSetupTX::THotelSetupTX(TComponent* AOwner) : TComponent(AOwner) { SetName(ClassName()); }

void THotelSetupTX::CheckKind(TSetting ASetting, TSettingKind AKind) {
    const TSettingRecord& R = SettingRecord(ASetting);
    if (R.Kind == AKind) return;
    // The method name in the message is built from the wanted kind: SettingInt on a Boolean
    // setting reports "HotelSetupTX.SettingInteger". The key tells which catalogue row to compare.
    throw Exception(u"HotelSetupTX.Setting" + String(SettingKindNames[AKind]) +
                    u": SettingKind is not correct for HotelSetupKL.Setting.SearchKey: " + R.SearchKey +
                    u" or developer is using wrong Setting function!");
}

String THotelSetupTX::Setting(TSetting ASetting, int ACustomerNumber, TSettingOptionSet ASettingOptionSet) {
    return THotelSetupMX::GetSetting(ASetting, ACustomerNumber, ASettingOptionSet);
}

bool THotelSetupTX::SettingBool(TSetting ASetting, int ACustomerNumber, TSettingOptionSet ASettingOptionSet) {
    CheckKind(ASetting, skBoolean);
    return THotelSetupMX::GetSettingBool(ASetting, ACustomerNumber, ASettingOptionSet);
}

int THotelSetupTX::SettingInt(TSetting ASetting, int ACustomerNumber) {
    CheckKind(ASetting, skInteger);
    return THotelSetupMX::GetSettingInt(ASetting, ACustomerNumber);
}

TDateTime THotelSetupTX::SettingTime(TSetting ASetting, int ACustomerNumber) {
    CheckKind(ASetting, skTime);
    TDateTime Value = 0;
    // The master has no read for times, so the fallback is done here: the stored text, then the
    // catalogue's default, then 0, which is midnight.
    if (TryStrToTime(THotelSetupMX::GetSetting(ASetting, ACustomerNumber, {}), Value, FormatSettings)) return Value;
    if (TryStrToTime(SettingRecord(ASetting).Default, Value, FormatSettings)) return Value;
    return 0;
}

double THotelSetupTX::SettingFloat(TSetting ASetting, int ACustomerNumber) {
    CheckKind(ASetting, skFloat);
    return THotelSetupMX::GetSettingFloat(ASetting, ACustomerNumber);
}

TDateTime THotelSetupTX::SettingDateTime(TSetting ASetting, int ACustomerNumber) {
    CheckKind(ASetting, skDateTime);
    // Unlike SettingTime, this does not try the catalogue's default when the text does not
    // convert; the result is whatever ToDateTime makes of it.
    return TString::ToDateTime(THotelSetupMX::GetSetting(ASetting, ACustomerNumber, {}));
}

TDateTime THotelSetupTX::SettingDateTimeYYYYMMDD(TSetting ASetting, int ACustomerNumber) {
    CheckKind(ASetting, skDateTimeYYYYMMDD);
    return TString::ToDateTime(THotelSetupMX::GetSetting(ASetting, ACustomerNumber, {}));
}

bool THotelSetupTX::SetSetting(TSetting ASetting, const String& AKeyValue, int ACustomerNumber,
                               const String& ALabelName, const String& ATextValue) {
    // One transaction spans the value and its log rows, so they are committed together. An
    // exception from the master skips Commit and leaves through the scope's destructor.
    TStateScope Session(StaticClass()->ClassName() + u".SetSetting", {ssoStartTransaction});
    const bool Written =
        THotelSetupMX::SetSetting(Session.State(), ASetting, AKeyValue, ACustomerNumber, ALabelName, ATextValue);
    // The master returns true or raises, so the other branch is taken only if it ever comes to
    // return false.
    if (Written) Session.Commit();
    else Session.HandBack();
    return Written;
}

bool THotelSetupTX::SetSettingBool(TSetting ASetting, bool AKeyValue, int ACustomerNumber, const String& ALabelName,
                                   const String& ATextValue) {
    CheckKind(ASetting, skBoolean);
    // The stored text is "1" or "0", never a word.
    return SetSetting(ASetting, AKeyValue ? u"1" : u"0", ACustomerNumber, ALabelName, ATextValue);
}

bool THotelSetupTX::SetSettingInt(TSetting ASetting, int AKeyValue, int ACustomerNumber, const String& ALabelName,
                                  const String& ATextValue) {
    CheckKind(ASetting, skInteger);
    return SetSetting(ASetting, IntToStr(AKeyValue), ACustomerNumber, ALabelName, ATextValue);
}

bool THotelSetupTX::SetSettingTime(TSetting ASetting, TDateTime AKeyValue, int ACustomerNumber,
                                   const String& ALabelName, const String& ATextValue) {
    CheckKind(ASetting, skTime);
    // Keeps hours and minutes only: 14:05:59 is stored as "14:05" and reads back as 14:05:00.
    return SetSetting(ASetting, FormatDateTime(u"hh:nn", AKeyValue), ACustomerNumber, ALabelName, ATextValue);
}

bool THotelSetupTX::SetSettingFloat(TSetting ASetting, double AKeyValue, int ACustomerNumber, const String& ALabelName,
                                    const String& ATextValue) {
    CheckKind(ASetting, skFloat);
    // Uses the same FormatSettings as GetSettingFloat. With a decimal comma, 2.5 is stored as
    // "2,5", which a read under that format turns back into 2.5.
    return SetSetting(ASetting, FloatToStr(AKeyValue, FormatSettings), ACustomerNumber, ALabelName, ATextValue);
}

bool THotelSetupTX::SetSettingDateTime(TSetting ASetting, TDateTime AKeyValue, int ACustomerNumber,
                                       const String& ALabelName, const String& ATextValue) {
    CheckKind(ASetting, skDateTime);
    return SetSetting(ASetting, FormatDateTime(DateLongTimeFormat(), AKeyValue), ACustomerNumber, ALabelName,
                      ATextValue);
}

bool THotelSetupTX::SetSettingDateTimeYYYYMMDD(TSetting ASetting, TDateTime AKeyValue, int ACustomerNumber,
                                               const String& ALabelName, const String& ATextValue) {
    CheckKind(ASetting, skDateTimeYYYYMMDD);
    // The two date kinds differ in the format written here; both are read back through
    // TString::ToDateTime.
    return SetSetting(ASetting, FormatDateTime(SortableDateFormat, AKeyValue), ACustomerNumber, ALabelName, ATextValue);
}

TDateTime THotelSetupTX::SystemDateGet() { return THotelSetupMX::SystemDate(); }

TDateTime THotelSetupTX::SystemDateTimeGet() { return THotelSetupMX::SystemDateTime(); }

void THotelSetupTX::SystemDateReload() { THotelSetupMX::SystemDateReload(); }

// Needed after the settings rows were changed by other means than SetSetting: a cached value is
// otherwise returned without a look at the store.
void THotelSetupTX::CacheClear() { THotelSetupMX::CacheClear(); }
