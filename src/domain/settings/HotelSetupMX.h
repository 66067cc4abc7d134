// The settings master: every read of a hotel setting is answered from the one-entry cache of its
// catalogue row or from the shared, opened settings query; every write of a global or per-hotel value
// goes through the store and is logged with the logged-in user. An instance is the settings editor's
// model: the settings rows with their tabs, the hotels' own values and the change log of the current
// row, and a search over keys, labels and texts.
#pragma once

#include "database/BaseMX.h"
#include "domain/settings/HotelSetupFX.h"
#include "domain/settings/HotelSetupLogFX.h"
#include "domain/settings/HotelSetupValueFX.h"

class THotelSetupMX : public TBaseMX {
    VELMORA_CLASS(THotelSetupMX, TBaseMX)
public:
    explicit THotelSetupMX(TComponent* AOwner);

    // The value of ASetting for ACustomerNumber (0 or -1: the global value, else a hotel's own value
    // of a per-hotel setting); a per-hotel read of another setting raises.
    static String GetSetting(TSetting ASetting, int ACustomerNumber, TSettingOptionSet ASettingOptionSet);
    // The value read as a Boolean, an integer, a float (the locale's format): the catalogue's default
    // when it does not convert, and False or 0 when that does not either.
    static bool GetSettingBool(TSetting ASetting, int ACustomerNumber, TSettingOptionSet ASettingOptionSet);
    static int GetSettingInt(TSetting ASetting, int ACustomerNumber);
    static double GetSettingFloat(TSetting ASetting, int ACustomerNumber);
    // Writes and logs the value in AState: the global value for a customer number of 0 or less, else
    // the hotel's own value. True; every failure raises.
    static bool SetSetting(TXState* AState, TSetting ASetting, const String& AKeyValue, int ACustomerNumber,
                           const String& ALabelName, const String& ATextValue);
    // Forgets every cached value and reads the settings rows again.
    static void CacheClear();
    static TDateTime SystemDate();
    static TDateTime SystemDateTime();
    static void SystemDateReload();
    // The process's settings query on the default session, its client open.
    static THotelSetupFX* SharedHotelSetup();
    // Logs the change of setting row AHotelSetupNumber to AKeyValue for ACustomerNumber (-1: the global
    // value) in AState; the log number. Raises when nobody is logged in.
    static int LogSettingChange(TXState* AState, int AHotelSetupNumber, const String& AKeyValue, TSetting ASetting,
                                int ACustomerNumber);
    // Whether the change log shows "*****" in place of the values of ASetting: a setting that the
    // catalogue marks as a credential (a password, access code, PIN, key or user name of an outside
    // service).
    static bool IsSecretSetting(TSetting ASetting);

    // ---- the editor's model ----
    // The settings report with the tabs filled in, made on first use.
    TClientDataSet* GetMasterDataset() override;
    // The hotels' own values, filtered on the master's current setting.
    TClientDataSet* GetDetailDataset() override;
    void ValidateRowData(TDataSet* DataSet) override { (void)DataSet; }
    bool ValidateData() override { return true; }
    bool ApplyData() override { return false; }
    void DiscardData() override {}
    // The model never holds changes.
    bool GetModified() override { return false; }
    // The change log, filtered on the master's current setting.
    TClientDataSet* HotelSetupLogDataSet();
    // Fills the master with the stored settings whose key, label or text (as chosen) hold AString,
    // letter case ignored; with ASearchKey also the catalogue's settings never stored whose key holds
    // it, numbered 9000 + ordinal with user group -1.
    void Search(const String& AString, bool ASearchKey, bool ALabelName, bool ATextValue);

private:
    // Filters both detail lists on the master's current setting.
    void DetailFilter();

    THotelSetupFX* FHotelSetup = nullptr;                      // owned as a component of the model
    THotelSetupValueXTabFX* FHotelSetupHotelDetail = nullptr;  // owned as a component of the model
    THotelSetupLogFX* FHotelSetupLogDetail = nullptr;          // owned as a component of the model
};

namespace HotelSetupMX {
// Clears the shared settings query's reference (the object pool owns the query).
void Initialization();
void Finalization();
}  // namespace HotelSetupMX
