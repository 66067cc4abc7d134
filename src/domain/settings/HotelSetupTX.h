// The typed face of the hotel settings that every module uses: each read and write checks the
// setting's kind against the catalogue and converts between the stored text and its type
// (Booleans "1"/"0", times "hh:nn", dates "yyyymmdd"). A customer number of 0 or -1 means the global
// value, a hotel's customer number that hotel's own value. A write runs in a transaction of its own.
#pragma once

#include "domain/settings/HotelSetupTL.h"
#include "platform/rtl/Component.h"
#include "platform/rtl/DateTime.h"

class THotelSetupTX : public TComponent {
    VELMORA_CLASS(THotelSetupTX, TComponent)
public:
    // Named "THotelSetupTX".
    explicit THotelSetupTX(TComponent* AOwner);

    static String Setting(TSetting ASetting, int ACustomerNumber, TSettingOptionSet ASettingOptionSet = {});
    static bool SettingBool(TSetting ASetting, int ACustomerNumber, TSettingOptionSet ASettingOptionSet = {});
    static int SettingInt(TSetting ASetting, int ACustomerNumber);
    // The text read as a time with the locale's format; the default so read when it is none, else 0.
    static TDateTime SettingTime(TSetting ASetting, int ACustomerNumber);
    static double SettingFloat(TSetting ASetting, int ACustomerNumber);
    static TDateTime SettingDateTime(TSetting ASetting, int ACustomerNumber);
    static TDateTime SettingDateTimeYYYYMMDD(TSetting ASetting, int ACustomerNumber);

    static bool SetSetting(TSetting ASetting, const String& AKeyValue, int ACustomerNumber,
                           const String& ALabelName = String(), const String& ATextValue = String());
    static bool SetSettingBool(TSetting ASetting, bool AKeyValue, int ACustomerNumber,
                               const String& ALabelName = String(), const String& ATextValue = String());
    static bool SetSettingInt(TSetting ASetting, int AKeyValue, int ACustomerNumber,
                              const String& ALabelName = String(), const String& ATextValue = String());
    static bool SetSettingTime(TSetting ASetting, TDateTime AKeyValue, int ACustomerNumber,
                               const String& ALabelName = String(), const String& ATextValue = String());
    static bool SetSettingFloat(TSetting ASetting, double AKeyValue, int ACustomerNumber,
                                const String& ALabelName = String(), const String& ATextValue = String());
    static bool SetSettingDateTime(TSetting ASetting, TDateTime AKeyValue, int ACustomerNumber,
                                   const String& ALabelName = String(), const String& ATextValue = String());
    static bool SetSettingDateTimeYYYYMMDD(TSetting ASetting, TDateTime AKeyValue, int ACustomerNumber,
                                           const String& ALabelName = String(), const String& ATextValue = String());

    static TDateTime SystemDateGet();
    static TDateTime SystemDateTimeGet();
    static void SystemDateReload();
    static void CacheClear();

private:
    // Raises unless ASetting is of kind AKind.
    static void CheckKind(TSetting ASetting, TSettingKind AKind);
};
