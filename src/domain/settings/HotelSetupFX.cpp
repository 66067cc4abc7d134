// The settings store over table HotelSetup and the system date.
#include "domain/settings/HotelSetupFX.h"

#include "catalog/VelmoraFX.h"
#include "database/DataClasses.h"
#include "domain/settings/HotelSetupHooks.h"
#include "domain/settings/HotelSetupRows.h"
#include "foundation/FileLog.h"
#include "foundation/StringCL.h"
#include "platform/rtl/StartupCode.h"
#include "platform/rtl/UnitState.h"

#include <cmath>
#include <memory>
#include <set>
#include <unordered_map>

namespace {

// The state of the module: the lock query (owned), the system-date cache (0: not read), the
// settings by upper-cased name, made on first use, and the keys found stored twice that the daily
// log was told of.
struct TStore {
    std::unique_ptr<THotelSetupFX> LockQuery;
    std::unordered_map<String, TSetting> ByName;
    std::set<String> DoubledKeysTold;
};

TUnitState<TStore> GStore;
TDateTime GSystemDate = 0;

void StartStore() { GStore.Set(std::make_unique<TStore>()); }

TStore& Store() { return GStore.GetMutable(&StartStore); }

// The setting named "hs" + ASearchkey, letter case ignored.
const TSetting* SettingNamed(const String& ASearchkey) {
    auto& ByName = Store().ByName;
    if (ByName.empty()) {
        for (size_t i = 0; i < SettingNames.size(); ++i)
            ByName.emplace(UpperCase(SettingNames[i]), static_cast<TSetting>(i));
    }
    const auto it = ByName.find(UpperCase(u"hs" + ASearchkey));
    return it == ByName.end() ? nullptr : &it->second;
}

const String& SearchKeyColumn() { return VelmoraDef->HotelSetup()->SEARCHKEY(); }

String SearchKeyIndex() { return u"by" + SearchKeyColumn(); }

// A reopened client has lost its index name but kept the index. A kept unique index is dropped, to
// be made again over the rows read now: another program may have stored a key twice meanwhile, and
// the unique index would refuse every later write of the copy. A plain one stays.
void DropKeptUniqueIndex(TBasicClient* C) {
    if (!C->GetIndexName().empty()) return;
    const int At = C->GetIndexDefs().IndexOf(SearchKeyIndex());
    if (At >= 0 && C->GetIndexDefs().Items(At).Options.Contains(ixUnique)) C->DeleteIndex(SearchKeyIndex());
}

// Tells the daily log, once a process, of each key that the client, sorted by key, holds more than
// once; the first row of such a key is the one read and written.
void TellDoubledKeys(TBasicClient* C) {
    auto& Told = Store().DoubledKeysTold;
    C->DisableControls();
    String Previous;
    int Rows = 0;
    const auto Tell = [&] {
        if (Rows > 1 && Told.insert(UpperCase(Previous)).second)
            WriteLog(u"THotelSetupFX: the setting '" + Previous + u"' is stored " + IntToStr(Rows) +
                     u" times in HotelSetup; its first row is read and written");
    };
    for (C->First(); !C->Eof(); C->Next()) {
        const String Key = C->FieldByName(SearchKeyColumn()).GetAsString();
        if (Rows > 0 && SameText(Key, Previous)) {
            ++Rows;
            continue;
        }
        Tell();
        Previous = Key;
        Rows = 1;
    }
    Tell();
    C->EnableControls();
}

// The message of a failure inside the settings store, with the setting's key and the cause.
String Failure(const THotelSetupFX& Q, const char16_t* Method, const char16_t* What, const String& AKey,
               const String& Cause) {
    return Q.ClassName() + Method + What + AKey + u"'\r" + Cause;
}

}  // namespace

THotelSetupFX::THotelSetupFX(TComponent* AOwner, TXState* AState) : TBaseHotelSetupFX(AOwner, AState, StaticClass()) {
    GSystemDate = 0;
    SetSelectMode(GetSelectMode() + TSelectModeSet{smAuto});
    auto PageName = std::make_unique<TEditStringField>(25);
    PageName->SetFieldName(u"PageName");
    GetClient()->AddField(std::move(PageName));
}

String THotelSetupFX::Setting(TSetting ASetting) {
    const TSettingRecord& R = SettingRecord(ASetting);
    TBasicClient* C = GetClient();
    if (!C->GetActive())
        throw Exception(Failure(*this, u".Setting", u": Error getting setting '", R.SearchKey,
                                u"HotelSetup-component is not active!"));
    const bool OnRow = !C->IsEmpty() && SameText(C->FieldByName(SearchKeyColumn()).GetAsString(), R.SearchKey);
    if (!OnRow) {
        try {
            if (C->GetIndexName().empty()) {
                const String IndexName = SearchKeyIndex();
                DropKeptUniqueIndex(C);
                bool Doubled = false;
                if (C->GetIndexDefs().IndexOf(IndexName) < 0) {
                    try {
                        C->AddIndex(IndexName, SearchKeyColumn(), TIndexOptions{ixUnique, ixCaseInsensitive});
                    } catch (const Exception& E) {
                        HotelSetupHooks::InvokeSilently(
                            E, ClassName() + u".Setting - Caused by invalid characters in hotelsetup. Need to be "
                                             u"corrected to remove the risk of using wrong record/value");
                        C->AddIndex(IndexName, SearchKeyColumn(), TIndexOptions{ixCaseInsensitive});
                        Doubled = true;
                    }
                }
                C->SetIndexName(IndexName);
                if (Doubled) TellDoubledKeys(C);
            }
            if (!C->Locate(SearchKeyColumn(), Variant(R.SearchKey), TLocateOptions{loCaseInsensitive}))
                return R.Default;
        } catch (const Exception& E) {
            throw Exception(Failure(*this, u".Setting", u": Error by locating searchkey '", R.SearchKey, E.Message()));
        }
    }
    const String Value = C->FieldByName(VelmoraDef->HotelSetup()->KeyValue()).GetAsString();
    return Value.empty() && !R.Default.empty() ? R.Default : Value;
}

void THotelSetupFX::SetSetting(TSetting ASetting, const String& AKeyValue, const String& LabelName,
                               const String& TextValue, TXState* AState) {
    const THotelSetupDef* Def = VelmoraDef->HotelSetup();
    const String& Key = SettingRecord(ASetting).SearchKey;
    TBasicClient* C = GetClient();
    if (!C->GetActive())
        throw Exception(
            Failure(*this, u".SetSetting", u": Error writing setting '", Key, u"HotelSetup-component is not active!"));
    const auto Find = [&] { return C->Locate(Def->SEARCHKEY(), Variant(Key), TLocateOptions{loCaseInsensitive}); };
    const auto Reopen = [&] {
        C->Close();
        Close();
        C->Open();
        DropKeptUniqueIndex(C);
    };
    DropKeptUniqueIndex(C);
    bool Found = Find();
    if (!Found) {
        // Another program may have stored it since the client was read.
        Reopen();
        Found = Find();
    }
    int Identity = 0;
    if (!Found) {
        Identity = InsertIfMissing(Key, AKeyValue, LabelName, TextValue, AState);
        if (Identity == 0) {
            // Another program stored it in the same instant: its row is the one written.
            Reopen();
            Found = Find();
            if (!Found)
                throw Exception(Failure(*this, u".SetSetting", u": Error writing setting '", Key,
                                        u"The row stored by another session cannot be read."));
        }
    }
    if (Found) {
        THotelSetupFX Q(nullptr, AState);
        Q.Properties->SetSEARCHKEY(Key);
        Q.Edit();
        Q.Properties->SetKeyValue(AKeyValue);
        Q.Properties->SetLabelName(LabelName);
        Q.Properties->SetTextValue(TextValue);
        Q.ExecSQL(false, true);
    }
    // The copy in memory follows; a row it cannot take is never left half edited.
    try {
        if (Found) {
            C->Edit();
        } else {
            C->Insert();
            C->FieldByName(Def->SEARCHKEY()).SetAsString(Key);
            C->FieldByName(Def->HotelSetUpNumber()).SetAsInteger(Identity);
        }
        C->FieldByName(Def->KeyValue()).SetAsString(AKeyValue);
        C->FieldByName(Def->LabelName()).SetAsString(LabelName);
        C->FieldByName(Def->TextValue()).SetAsString(TextValue);
        C->Post();
    } catch (...) {
        C->Cancel();
        throw;
    }
}

int THotelSetupFX::InsertIfMissing(const String& AKey, const String& AKeyValue, const String& LabelName,
                                   const String& TextValue, TXState* AState) {
    const THotelSetupDef& D = *VelmoraDef->HotelSetup();
    const String Table = u"dbo." + D.GetTableName();
    THotelSetupFX Q(nullptr, AState);
    // The test and the insert are one statement under the key's lock: two programs that both found
    // the key missing store it once.
    Q.GetSQL().SetText(
        u"/*" + Q.StatementClassName() + u".SetSetting*/INSERT INTO " + Table + u" (" + D.SEARCHKEY() + u", " +
        D.KeyValue() + u", " + D.LabelName() + u", " + D.TextValue() +
        u")\r\nSELECT :pSearchKey, :pKeyValue, :pLabelName, :pTextValue\r\nWHERE NOT EXISTS (SELECT 1 FROM " + Table +
        u" WITH (UPDLOCK, HOLDLOCK) WHERE " + D.SEARCHKEY() + u" = :pExistingKey)");
    Q.ParamByName(u"pSearchKey").SetAsString(AKey);
    Q.ParamByName(u"pKeyValue").SetAsString(AKeyValue);
    Q.ParamByName(u"pLabelName").SetAsString(LabelName);
    Q.ParamByName(u"pTextValue").SetAsString(TextValue);
    Q.ParamByName(u"pExistingKey").SetAsString(AKey);
    if (Q.ExecSQL(false, true) != 1) return 0;
    int Identity = 0;
    Q.GetIdentity(Identity);
    return Identity;
}

std::vector<String> THotelSetupFX::CredentialValues(const TDeltaPacket& ADelta) const {
    const THotelSetupDef* Def = VelmoraDef->HotelSetup();
    const auto Column = [&](const String& AName) {
        for (size_t c = 0; c < ADelta.Columns.size(); ++c)
            if (SameText(ADelta.Columns[c].Def.Name, AName)) return c;
        return ADelta.Columns.size();
    };
    const size_t Key = Column(Def->SEARCHKEY()), Value = Column(Def->KeyValue());
    std::vector<String> Out;
    if (Key == ADelta.Columns.size() || Value == ADelta.Columns.size()) return Out;
    for (const TDeltaRow& Row : ADelta.Rows) {
        bool Credential = false;
        for (const TDbRow* Values : {&Row.OldValues, &Row.NewValues})
            Credential = Credential || (Key < Values->size() && IsCredentialSearchKey(VarToStr((*Values)[Key])));
        if (!Credential) continue;
        for (const TDbRow* Values : {&Row.OldValues, &Row.NewValues})
            if (Value < Values->size()) Out.push_back(VarToStr((*Values)[Value]));
    }
    return Out;
}

void THotelSetupFX::SelectForHotelSetupReport(bool AOnlyPublic) {
    SetSelectMode(GetSelectMode() + TSelectModeSet{smAuto});
    GetSelectSQL().SetText(u"/*THotelSetupFX.SelectForHotelSetupReport*/SELECT *, CONVERT(BIT, 0) AS PerHotel FROM "
                           u"HotelSetup WITH (NOLOCK)");
    GetWhereSQL().Clear();
    if (AOnlyPublic) {
        GetWhereSQL().Add(u"AND NOT (LabelName is NULL) AND (LabelName <> '')");
        GetWhereSQL().Add(u"AND ((UserGroup = 2) OR (UserGroup = 3) OR (UserGroup = 4))");
    }
    const int At = GetTableDef()->Add(u"PerHotel", ftBoolean, 0, false, false, false, 0, 0, String(), String(),
                                      String(), String());
    GetTableDef()->Items(At)->Original = false;
}

void THotelSetupFX::SelectSystemDateTime() {
    GetSelectSQL().SetText(u"/*" + ClassName() + u".GetSystemDateTime*/ SELECT getdate()");
}

void THotelSetupFX::ReloadSystemDate() { GSystemDate = 0; }

void THotelSetupFX::UpdatePageName(TClientDataSet* AHotelSetupDateSet, TTabPageNameSet ADeleteTab) {
    TClientDataSet& DS = *AHotelSetupDateSet;
    struct TRestore {
        TClientDataSet& DS;
        ~TRestore() {
            DS.EnableControls();
            try {
                DS.SetIndexFieldNames(u"PageName");
            } catch (...) {
                // An unwinding walk keeps its own error.
            }
        }
    };
    DS.DisableControls();
    {
        TRestore Restore{DS};
        if (DS.GetActive()) {
            DS.First();
            while (!DS.Eof()) {
                const String Key = DS.FieldByName(SearchKeyColumn()).GetAsString();
                const TTabPageName Tab = GetPageName(Key);
                if (ADeleteTab.Contains(Tab)) {
                    DS.Delete();  // the next row takes its place
                    continue;
                }
                DS.Edit();
                DS.FieldByName(u"PageName").SetAsString(TabPageCaptions[Tab]);
                DS.FieldByName(u"PerHotel").SetAsBoolean(GetPerHotel(Key));
                DS.Post();
                DS.Next();
            }
        }
    }
}

bool THotelSetupFX::Lock(TXState* State, bool Active, TSetting ASetting) {
    std::unique_ptr<THotelSetupFX>& L = Store().LockQuery;
    // The lock belongs to the transaction of the session passed: a lock query of another session
    // (or of one that is gone) would answer for a lock that this caller does not hold.
    if (L && Active && L->GetState() != State) L.reset();
    if (!L && Active) {
        L = std::make_unique<THotelSetupFX>(nullptr, State);
        L->SetTraceEnabled(true);
    }
    if (!L) return true;
    L->Close();
    if (!Active) return true;
    L->Properties->SetSEARCHKEY(SettingRecord(ASetting).SearchKey);
    return L->Open(TSQLTableHintSet{sthRowLock});
}

TDbProcess* THotelSetupFX::GetSetupLockTrace() {
    const auto& L = Store().LockQuery;
    return L ? L->GetTrace() : nullptr;
}

TTabPageName THotelSetupFX::GetPageName(const String& ASearchkey) {
    const TSetting* S = SettingNamed(ASearchkey);
    return S ? SettingRecord(*S).Tab : tpnNotShown;
}

bool THotelSetupFX::GetPerHotel(const String& ASearchkey) {
    const TSetting* S = SettingNamed(ASearchkey);
    return S ? SettingRecord(*S).PH : false;
}

TDateTime THotelSetupFX::GetSystemDate() {
    if (GSystemDate != 0) return GSystemDate;
    // Only what was read is kept: a failed read answers today for this call alone, so the next call
    // tries the table again instead of running on today's date for the rest of the process.
    try {
        TExtQuery Q(nullptr);
        Q.SetReconnectEnabled(false);
        Q.SetTableDef(VelmoraDef->System());
        Q.Open();
        if (Q.Eof()) GSystemDate = Date();
        else GSystemDate = std::trunc(TString::ToDateTime(Q.GetAsString(VelmoraDef->System()->SYSTEMDATE())));
    } catch (...) {
        return Date();
    }
    return GSystemDate;
}

TDateTime THotelSetupFX::GetSystemDateTime() {
    TExtSQLQuery Q(nullptr);
    Q.GetSQL().SetText(u"/*TExtSQLQuery.GetSystemDateTime*/ SELECT getdate()");
    Q.Open();
    const TDateTime Server = Q.Fields(0).GetAsDateTime();
    return (Server - std::trunc(Server)) + GetSystemDate();
}

VELMORA_STARTUP_CODE void HotelSetupFX::Initialization() {
    GSystemDate = 0;
    StartStore();
}

void HotelSetupFX::Finalization() { GStore.Reset(); }
