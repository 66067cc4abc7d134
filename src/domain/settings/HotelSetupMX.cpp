// The settings master: cached reads, logged writes and the settings editor's model.
#include "domain/settings/HotelSetupMX.h"

#include "catalog/VelmoraFX.h"
#include "database/DataClasses.h"
#include "database/SharedQuery.h"
#include "domain/customers/CustomerFX.h"
#include "domain/settings/HotelSetupHooks.h"
#include "domain/settings/HotelSetup_DefaultValuesFX.h"
#include "platform/rtl/StartupCode.h"
#include "platform/rtl/ValueText.h"
#include "platform/text/AnsiText.h"

#include <array>
#include <cmath>
#include <memory>

namespace {

// Answers setting reads from the catalogue row's cache and, on a miss, from the shared settings
// query, with the hotels' own values looked up by setting number and customer number. A write
// looks up the old value, logs it, stores the new one in the caller's state and then puts it in
// the same cache entry. These static methods share one query and thus one cursor, so each locates
// its row before reading fields. The instance side builds three datasets on demand; scrolling the
// master refilters the other two.
constexpr const char16_t* SharedName = u"HotelSetup";

// The shared settings query; the object pool owns it.
SharedQuery::TSlot GShared;

const THotelSetupDef& Def() { return *VelmoraDef->HotelSetup(); }

// The shared query's client on the row of ASetting (key compared without regard to case).
bool LocateShared(TBasicClient* AClient, const TSettingRecord& ARecord) {
    // A hit leaves the shared client's cursor on the setting's row, and the callers read the row's
    // number and value from there. A closed client counts as not found.
    return AClient->GetActive() &&
           AClient->Locate(Def().SEARCHKEY(), Variant(ARecord.SearchKey), TLocateOptions{loCaseInsensitive});
}

// The hotel's own value of a setting, else the stored global value, else (no row) the default.
String PerHotelValue(const TSettingRecord& ARecord, int ACustomerNumber) {
    TBasicClient* C = THotelSetupMX::SharedHotelSetup()->GetClient();
    // Example: with default "0", stored global "1" and an own value "5" for hotel 7, hotel 7 gets
    // "5" and hotel 8, which has none, gets "1". Without a settings row there is no number to look
    // up own values by, so both get "0".
    if (!LocateShared(C, ARecord)) return ARecord.Default;
    String Value;
    const int Number = C->FieldByName(Def().HotelSetUpNumber()).GetAsInteger();
    if (THotelSetupValueFX::GetValue(TXState::GetDefaultState(), Number, ACustomerNumber, Value)) return Value;
    return C->FieldByName(Def().KeyValue()).GetAsString();
}

int LoggedInUser() {
    const int User = HotelSetupHooks::LoggedInUserIDNumber();
    // Zero and negative numbers both count as nobody. Raising here lets the callers use the result
    // without a check of their own.
    if (User <= 0) throw Exception(u"THotelSetupMX.Log: No user is logged in!");
    return User;
}

}  // namespace

THotelSetupMX::THotelSetupMX(TComponent* AOwner) : TBaseMX(AOwner) {}

String THotelSetupMX::GetSetting(TSetting ASetting, int ACustomerNumber, TSettingOptionSet ASettingOptionSet) {
    TSettingRecord& R = SettingRecord(ASetting);
    // Checked before the cache, so a wrong per-hotel call raises whatever the row holds. Customer
    // numbers of 0 and below pass, as they ask for the global value.
    if (ACustomerNumber > 0 && !R.PH)
        throw Exception(StaticClass()->ClassName() +
                        u".GetSetting: Setting is called per hotel, but is not marked as a per hotel setting in "
                        u"HotelSetupKL.Setting.SearchKey: " +
                        R.SearchKey);
    // In Loaded, 0 stands for the global value and -1 for nothing cached. Without this step a read
    // with -1 would match an empty entry and return whatever Cached holds.
    const int C = ACustomerNumber == -1 ? 0 : ACustomerNumber;
    // The row remembers one customer number at a time: reads that alternate between hotels 3 and 4
    // miss each time and replace one another's entry.
    if (R.Loaded == C) return R.Cached;
    if (C >= 1) {
        const String Value = PerHotelValue(R, C);
        // Set only after the read has succeeded, so a read that raises leaves the earlier entry as
        // it was.
        R.Cached = Value;
        R.Loaded = C;
        return Value;
    }
    // The option matters only for a global read, since a hotel's number has returned above.
    if (ASettingOptionSet.Contains(shoBreakOnFirstDiffDefault)) {
        // The first hotel whose own value differs from the default; nothing is cached.
        String Value;
        TClientDataSet* Hotels = TCustomerFX::SharedHotels()->GetClient();
        const String& CustomerNumber = VelmoraDef->Customer()->CustomerNumber();
        // Example: with default "0" and hotels giving "0", "1", "0", the loop stops at the second
        // and returns "1". PerHotelValue falls back to the global value, so a stored global value
        // that differs from the default also stops it at a hotel without a value of its own. If
        // none differs, the result equals the default; with no hotels it is empty. The walk moves
        // the cursor of the shared hotel list.
        for (Hotels->First(); !Hotels->Eof(); Hotels->Next()) {
            Value = PerHotelValue(R, Hotels->FieldByName(CustomerNumber).GetAsInteger());
            if (Value != R.Default) break;
        }
        return Value;
    }
    const String Value = SharedHotelSetup()->Setting(ASetting);
    R.Cached = Value;
    R.Loaded = 0;
    return Value;
}

bool THotelSetupMX::GetSettingBool(TSetting ASetting, int ACustomerNumber, TSettingOptionSet ASettingOptionSet) {
    bool Value = false;
    // Only the text is cached, not the converted value, so a text that does not convert falls
    // through to the default again on the next read.
    if (TryStrToBool(GetSetting(ASetting, ACustomerNumber, ASettingOptionSet), Value)) return Value;
    if (TryStrToBool(SettingRecord(ASetting).Default, Value)) return Value;
    return false;
}

int THotelSetupMX::GetSettingInt(TSetting ASetting, int ACustomerNumber) {
    int Value = 0;
    if (TryStrToInt(GetSetting(ASetting, ACustomerNumber, {}), Value)) return Value;
    if (TryStrToInt(SettingRecord(ASetting).Default, Value)) return Value;
    return 0;
}

double THotelSetupMX::GetSettingFloat(TSetting ASetting, int ACustomerNumber) {
    double Value = 0;
    if (TryStrToFloat(GetSetting(ASetting, ACustomerNumber, {}), Value, FormatSettings)) return Value;
    if (TryStrToFloat(SettingRecord(ASetting).Default, Value, FormatSettings)) return Value;
    return 0;
}

bool THotelSetupMX::SetSetting(TXState* AState, TSetting ASetting, const String& AKeyValue, int ACustomerNumber,
                               const String& ALabelName, const String& ATextValue) {
    // Raises for an ordinal outside the catalogue, before anything is written.
    TSettingRecord& R = SettingRecord(ASetting);
    // Nothing is written for nobody: the log would refuse only after the row was inserted.
    LoggedInUser();
    THotelSetupFX* Shared = SharedHotelSetup();
    TBasicClient* C = Shared->GetClient();
    // Evaluated at each call from the row the shared client then stands on, so the client must be
    // on this setting's row whenever it is called.
    const auto RowNumber = [&] { return C->FieldByName(Def().HotelSetUpNumber()).GetAsInteger(); };
    bool Exists = LocateShared(C, R);
    if (ACustomerNumber <= 0) {
        if (Exists) {
            // The log looks up the old value at the moment it is called, so it comes before the
            // write; after it, the old value would be gone.
            LogSettingChange(AState, RowNumber(), AKeyValue, ASetting, -1);
            Shared->SetSetting(ASetting, AKeyValue, ALabelName, ATextValue, AState);
        } else {
            // The other way round for a new setting: the log needs the row's number, which exists
            // only once the row is inserted.
            Shared->SetSetting(ASetting, AKeyValue, ALabelName, ATextValue, AState);
            LogSettingChange(AState, RowNumber(), AKeyValue, ASetting, -1);
        }
    } else {
        if (!Exists) {
            // A hotel's first value of a setting never stored: the row gets the catalogue's default as
            // its global value, so the other hotels keep reading what they read before.
            Shared->SetSetting(ASetting, R.Default, String(), String(), AState);
            // Puts the shared client on the row just made, whose number is read next.
            Exists = LocateShared(C, R);
        }
        const int Number = RowNumber();
        LogSettingChange(AState, Number, AKeyValue, ASetting, ACustomerNumber);
        int ValueNumber = 0;
        if (THotelSetupValueFX::GetValueNumber(AState, Number, ACustomerNumber, ValueNumber)) {
            THotelSetupValueFX::EditValue(AState, ValueNumber, AKeyValue);
        } else {
            // A hotel's first own value takes two rows: the value itself and the link from setting
            // and customer to it. The value goes first because the link needs its number; later
            // changes edit the value row and leave the link alone.
            ValueNumber = THotelSetupValueFX::AppendValue(AState, AKeyValue);
            THotelSetupValueXTabFX::AppendValue(AState, Number, ACustomerNumber, ValueNumber);
        }
    }
    // The single entry is overwritten even when it belonged to another customer, so a hotel's
    // cached value that came from the old global value does not outlive a global write. With a
    // customer number of -1, Loaded becomes the mark for nothing cached and the next read goes to
    // the store.
    R.Cached = AKeyValue;
    R.Loaded = ACustomerNumber;
    return true;
}

int THotelSetupMX::LogSettingChange(TXState* AState, int AHotelSetupNumber, const String& AKeyValue, TSetting ASetting,
                                    int ACustomerNumber) {
    // Comes first, so that nothing is inserted when nobody is logged in.
    const int User = LoggedInUser();
    String OldValue;
    // The text "N/A" goes into the log when no old value is found, which tells that case from an
    // old value that was empty.
    if (!THotelSetupValueFX::GetValue(AState, AHotelSetupNumber, ACustomerNumber, OldValue)) OldValue = u"N/A";
    // The values of a secret never reach the log; the setting's row keeps the value itself.
    const bool Secret = IsSecretSetting(ASetting);
    // The mask also covers "N/A", so the log of a secret does not tell whether it had a value
    // before. Both log rows are built from the shown texts; passing OldValue to either would put
    // the secret in the log.
    const String OldShown = Secret ? String(PasswordMask) : OldValue;
    const String NewShown = Secret ? String(PasswordMask) : AKeyValue;
    // The day comes from the system date and the time of day from the clock. A TDateTime counts
    // days, so a system date of 45000 at 18:00 gives 45000 + 0.75 = 45000.75; trunc drops any time
    // the system date carries, which would otherwise be added on top.
    const TDateTime When = std::trunc(THotelSetupFX::GetSystemDate()) + Time();
    const String Text = u"Hotel-setting \"" + SettingRecord(ASetting).SearchKey + u"\" changed value from \"" +
                        OldShown + u"\" to \"" + NewShown + u"\"";
    const int LogNumber = TLogVelmoraFX::Log(AState, When, User, Text);
    THotelSetupLogFX::Log(AState, AHotelSetupNumber, ACustomerNumber, LogNumber, OldShown);
    return LogNumber;
}

bool THotelSetupMX::IsSecretSetting(TSetting ASetting) { return IsCredentialSetting(ASetting); }

void THotelSetupMX::CacheClear() {
    // Resetting Loaded is enough: the old texts stay in Cached, but no read matches -1, because
    // GetSetting turns that number into 0.
    for (TSettingRecord& R : SettingRecords()) R.Loaded = -1;
    SharedHotelSetup()->ReloadDataset(-1, -1, false);
}

TDateTime THotelSetupMX::SystemDate() { return THotelSetupFX::GetSystemDate(); }

TDateTime THotelSetupMX::SystemDateTime() { return THotelSetupFX::GetSystemDateTime(); }

void THotelSetupMX::SystemDateReload() { THotelSetupFX::ReloadSystemDate(); }

// Callers share one object and one cursor: a Locate or a loop in one method moves the row for the
// others, so do not rely on a position across calls.
THotelSetupFX* THotelSetupMX::SharedHotelSetup() {
    const auto Make = [](TComponent* AOwner, TXState* AState) -> std::unique_ptr<TExtQuery> {
        auto Query = std::make_unique<THotelSetupFX>(AOwner, AState);
        Query->GetClient()->Open();
        return Query;
    };
    return static_cast<THotelSetupFX*>(
        SharedQuery::Get(GShared, THotelSetupFX::StaticClass(), SharedName, Make, /*AShared=*/true));
}

// ---- the editor's model ------------------------------------------------------------------------------

TClientDataSet* THotelSetupMX::GetMasterDataset() {
    if (!FHotelSetup) {
        FHotelSetup = new THotelSetupFX(this);
        FHotelSetup->SelectForHotelSetupReport(false);
        FHotelSetup->GetClient()->Open();
        // Hooked up after Open, so opening does not call it. The handler holds this model's
        // pointer, which is sound because the model owns the query.
        FHotelSetup->GetClient()->AfterScroll = [this](TDataSet*) { DetailFilter(); };
    }
    // Stands outside the first-use block, so it runs on each call.
    THotelSetupFX::UpdatePageName(FHotelSetup->GetClient(), TTabPageNameSet());
    return FHotelSetup->GetClient();
}

TClientDataSet* THotelSetupMX::GetDetailDataset() {
    if (!FHotelSetupHotelDetail) {
        FHotelSetupHotelDetail = new THotelSetupValueXTabFX(this);
        // No filter is set here; DetailFilter sets it when the master scrolls and all three
        // queries exist.
        FHotelSetupHotelDetail->SelectForHotelSearchDetail();
        FHotelSetupHotelDetail->GetClient()->Open();
    }
    return FHotelSetupHotelDetail->GetClient();
}

TClientDataSet* THotelSetupMX::HotelSetupLogDataSet() {
    if (!FHotelSetupLogDetail) {
        FHotelSetupLogDetail = new THotelSetupLogFX(this);
        FHotelSetupLogDetail->SelectForHotelSearchLog();
        FHotelSetupLogDetail->GetClient()->Open();
    }
    return FHotelSetupLogDetail->GetClient();
}

void THotelSetupMX::DetailFilter() {
    // The master can scroll before the editor has asked for both lists, so a missing query is an
    // ordinary case here.
    if (!FHotelSetup || !FHotelSetupHotelDetail || !FHotelSetupLogDetail) return;
    if (SharedHotelSetup()->GetClient()->ControlsDisabled()) return;
    TBasicClient* Master = FHotelSetup->GetClient();
    // On the row of setting 42 the text is "HotelSetUpNumber=42". A closed master has no field to
    // read, so the fixed number is used instead.
    const String Filter =
        u"HotelSetUpNumber=" +
        (Master->GetActive() ? IntToStr(Master->FieldByName(Def().HotelSetUpNumber()).GetAsInteger()) : u"-666");
    for (TBasicClient* Detail : {FHotelSetupHotelDetail->GetClient(), FHotelSetupLogDetail->GetClient()}) {
        if (!Detail->GetActive()) continue;
        // With the controls disabled, bound controls do not follow the steps between. The filter
        // is off while its text changes, so the rows are filtered once, with the new text.
        Detail->DisableControls();
        Detail->SetFiltered(false);
        Detail->SetFilter(Filter);
        Detail->SetFiltered(true);
        Detail->EnableControls();
    }
}

void THotelSetupMX::Search(const String& AString, bool ASearchKey, bool ALabelName, bool ATextValue) {
    TClientDataSet* Master = GetMasterDataset();
    // Drops the rows of the report or of an earlier search; the master then holds only what is
    // appended below.
    Master->EmptyDataSet();
    const String Wanted = AnsiUpperCase(AString);
    const auto Holds = [&](const String& AText) { return Pos(Wanted, AnsiUpperCase(AText)) > 0; };
    const THotelSetupDef& D = Def();
    TBasicClient* Shared = SharedHotelSetup()->GetClient();
    for (Shared->First(); !Shared->Eof(); Shared->Next()) {
        const String Key = Shared->FieldByName(D.SEARCHKEY()).GetAsString();
        const bool Match = (ASearchKey && Holds(Key)) ||
                           (ALabelName && Holds(Shared->FieldByName(D.LabelName()).GetAsString())) ||
                           (ATextValue && Holds(Shared->FieldByName(D.TextValue()).GetAsString()));
        if (!Match) continue;
        Master->Append();
        // Copied by column name, so both datasets must have all six columns.
        for (const String& Column :
             {D.HotelSetUpNumber(), D.SEARCHKEY(), D.KeyValue(), D.LabelName(), D.TextValue(), D.UserGroup()})
            Master->FieldByName(Column).SetValue(Shared->FieldByName(Column).GetValue());
        Master->FieldByName(u"PageName").SetAsString(TabPageCaptions[THotelSetupFX::GetPageName(Key)]);
        Master->Post();
    }
    // A setting never stored has no label or text to search, so only a search over keys goes on.
    if (!ASearchKey) return;
    // The settings never stored, from the stored copy of the catalogue's defaults.
    THotelSetup_DefaultValuesFX Defaults(nullptr);
    Defaults.Open();
    for (; !Defaults.Eof(); Defaults.Next()) {
        const String Key = Defaults.Properties->GetSearchKey();
        if (!Holds(Key)) continue;
        // Looking in the search result is enough to find the stored ones: the key search is on
        // here, so a stored setting whose key holds the wanted text was already appended by the
        // first loop.
        if (Master->Locate(D.SEARCHKEY(), Variant(Key), TLocateOptions{loCaseInsensitive})) continue;
        Master->Append();
        // A default row with number 12 is shown as 9012.
        Master->FieldByName(D.HotelSetUpNumber()).SetAsInteger(Defaults.Properties->GetNumber() + 9000);
        Master->FieldByName(D.SEARCHKEY()).SetAsString(Key);
        // The default is not shown as the value: the column stays empty for a setting without a
        // stored row.
        Master->FieldByName(D.KeyValue()).SetAsString(String());
        Master->FieldByName(D.LabelName()).SetAsString(String());
        Master->FieldByName(D.TextValue()).SetAsString(String());
        Master->FieldByName(u"PageName").SetAsString(TabPageCaptions[THotelSetupFX::GetPageName(Key)]);
        Master->FieldByName(D.UserGroup()).SetAsInteger(-1);
        Master->Post();
    }
}

VELMORA_STARTUP_CODE void HotelSetupMX::Initialization() { GShared.Reset(); }

void HotelSetupMX::Finalization() { GShared.Reset(); }
