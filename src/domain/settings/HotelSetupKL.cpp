// The settings catalogue built from the compiled rows, and its start-up check.
#include "domain/settings/HotelSetupKL.h"

#include "domain/settings/HotelSetupRows.h"
#include "foundation/CardKL.h"
#include "foundation/FileCL.h"
#include "foundation/StringCL.h"
#include "platform/os/System.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ResourceStrings.h"
#include "platform/rtl/UnitState.h"
#include "platform/ui/MessageBox.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace {

struct TCatalogue {
    TSettingRecords Rows;
    std::array<String, 4> HouseOwnerCaptions;
};

TUnitState<TCatalogue> GCatalogue;

// The header captions of the editor's header-names tab. The notes headline is this module's own text;
// the others come from the texts that the suite's programs share.
struct THeaderCaption {
    TSetting Setting;
    const char16_t* Key;
    const char16_t* English;
};
constexpr THeaderCaption OwnHeaderCaption{hsHeaderNotesHeadline, u"HotelSetupKL.HeaderNotesHeadline", u"Note Headline"};
constexpr THeaderCaption SharedHeaderCaptions[] = {
    {hsHeaderSegments, u"SharedTexts.Segment", u"Segment"},
    {hsHeaderPOS, u"SharedTexts.POS", u"P.O.S."},
    {hsHeaderGuestType, u"SharedTexts.GuestType", u"Guest Type"},
    {hsHeaderPurposeCodes, u"SharedTexts.PurposeCode", u"Purpose Code"},
    {hsHeaderGuest, u"SharedTexts.Guest", u"Guest"},
    {hsHeaderContactPerson, u"SharedTexts.ContactPerson", u"Contact Person"},
    {hsHeaderCompany, u"SharedTexts.Company", u"Company"},
    {hsHeaderAgency, u"SharedTexts.Agency", u"Agency"},
    {hsHeaderAgent, u"SharedTexts.Agent", u"Agent"},
    {hsHeaderCompanyConcern, u"SharedTexts.CompanyConcern", u"Company Corp."},
    {hsHeaderAgencyConcern, u"SharedTexts.AgencyConcern", u"Agency Corp."},
    {hsHeaderSalesChannel, u"SharedTexts.SalesChannel", u"Sales Channel"},
};

void LoadHeaderCaption(TSettingRecords& Rows, const THeaderCaption& C) {
    Rows[C.Setting].Default = LoadResString(C.Key, C.English);
}

// The defaults that depend on the credit-card columns and on the machine's program-files folder.
void BuildMachineDefaults(TSettingRecords& Rows) {
    TStringArray Columns(CreditCardColumnNames.begin(), CreditCardColumnNames.end());
    Rows[hsCCITransactionTextSetup].Default = TString::ArrayToCSV(u" ", u"[", u"]", Columns);
    const String ProgramFiles = TFileCL::SHSpecialFolder(CSIDL_PROGRAM_FILES_ID);
    Rows[hsInterface_ISP_DB_LocalFolder].Default = ProgramFiles + u"\\Wavestall\\DataSource";
    Rows[hsInterface_ISP_DB_PWD_EncryptorPath].Default = ProgramFiles + u"\\Wavestall\\Dispatcher";
}

const TCatalogue& Catalogue() { return GCatalogue.Get(&HotelSetupKL::Initialization); }

}  // namespace

TSettingRecords CompiledSettingRecords() {
    TSettingRecords Rows(CompiledSettings.size());
    for (size_t i = 0; i < CompiledSettings.size(); ++i) {
        const TCompiledSetting& C = CompiledSettings[i];
        TSettingRecord& R = Rows[i];
        R.Tab = C.Tab;
        R.SearchKey = C.SearchKey;
        R.Default = C.Default;
        R.SettingType = C.SettingType;
        R.Kind = C.Kind;
        R.PH = C.PH;
        R.Loaded = 0;
    }
    return Rows;
}

void CheckSettingRecords(TSettingRecords& ARecords) {
    // Whether every row stands at its own setting, as the compiled table has it: then no setting is
    // present twice and only the keys need the search below.
    bool ownPlaces = true;
    for (size_t i = 0; i < ARecords.size(); ++i) {
        if (static_cast<size_t>(ARecords[i].SettingType) == i) continue;
        ownPlaces = false;
        ShowMessage(u"HotelSetupKL (" + EnumName(ARecords[i].SettingType) + u") <> HotelSetupTL (" +
                    EnumName(static_cast<TSetting>(i)) + u")");
    }
    // The keys as compiled, trimmed, compared without regard to the case of a to z: a later row still
    // holds its compiled key when an earlier one is compared with it. Rows are found again through two
    // sorted lists (by key and by setting), so the check takes n log n; the messages come in the order
    // of a comparison of every row with every later one. The keys are views of the rows' own texts
    // (a compiled key is never changed here), so the check copies none of them.
    auto trimmed = [](StringView S) {
        size_t from = 0, to = S.size();
        while (from < to && S[from] <= u' ') ++from;
        while (to > from && S[to - 1] <= u' ') --to;
        return S.substr(from, to - from);
    };
    // By key without regard to case, then by row.
    auto keyOrder = [](const std::pair<StringView, size_t>& A, const std::pair<StringView, size_t>& B) {
        const int c = CompareText(A.first, B.first);
        return c != 0 ? c < 0 : A.second < B.second;
    };
    std::vector<std::pair<StringView, size_t>> ByKey;
    std::vector<std::pair<int, size_t>> BySetting;
    ByKey.reserve(ARecords.size());
    BySetting.reserve(ARecords.size());
    for (size_t i = 0; i < ARecords.size(); ++i) {
        if (!ARecords[i].SearchKey.empty()) ByKey.emplace_back(trimmed(ARecords[i].SearchKey), i);
        if (!ownPlaces) BySetting.emplace_back(static_cast<int>(ARecords[i].SettingType), i);
    }
    std::sort(ByKey.begin(), ByKey.end(), keyOrder);
    std::sort(BySetting.begin(), BySetting.end());
    std::vector<size_t> Later;
    for (size_t i = 0; i < ARecords.size(); ++i) {
        TSettingRecord& R = ARecords[i];
        if (R.SearchKey.empty() && i < SettingNames.size()) {
            // The enumeration's name without its two-letter prefix, as EnumName spells it.
            const StringView Name = SettingNames[i];
            R.SearchKey.assign(Name.substr(Name.size() < 2 ? Name.size() : 2));
        }
        R.Loaded = -1;
        // The later rows of the same setting or with the same compiled key, each once, in their order.
        Later.clear();
        const auto setting = std::make_pair(static_cast<int>(R.SettingType), i);
        for (auto it = std::upper_bound(BySetting.begin(), BySetting.end(), setting);
             it != BySetting.end() && it->first == setting.first; ++it)
            Later.push_back(it->second);
        const auto key = std::make_pair(trimmed(R.SearchKey), i);
        for (auto it = std::upper_bound(ByKey.begin(), ByKey.end(), key, keyOrder);
             it != ByKey.end() && SameText(it->first, key.first); ++it)
            Later.push_back(it->second);
        if (Later.empty()) continue;
        std::sort(Later.begin(), Later.end());
        Later.erase(std::unique(Later.begin(), Later.end()), Later.end());
        for (size_t j : Later)
            ShowMessageBox(u"HotelSetupKL.initialization: A setting is present twice!\r\r" + R.SearchKey + u" = " +
                               ARecords[j].SearchKey,
                           u"Error", mbfOK | mbfIconError);
    }
}

TSettingRecords& SettingRecords() { return GCatalogue.GetMutable(&HotelSetupKL::Initialization).Rows; }

TSettingRecord& SettingRecord(TSetting ASetting) {
    TSettingRecords& Rows = SettingRecords();
    if (static_cast<size_t>(ASetting) >= Rows.size()) throw ERangeError(u"Range check error");
    return Rows[ASetting];
}

bool IsCredentialSetting(TSetting ASetting) {
    const auto Ordinal = static_cast<size_t>(ASetting);
    return Ordinal < CompiledSettings.size() && CompiledSettings[Ordinal].Credential;
}

bool IsCredentialSearchKey(const String& ASearchKey) {
    const String Key = Trim(ASearchKey);
    for (const TSettingRecord& R : SettingRecords())
        if (IsCredentialSetting(R.SettingType) && SameText(Trim(R.SearchKey), Key)) return true;
    return false;
}

const std::array<String, 4>& HouseOwnerCaptions() { return Catalogue().HouseOwnerCaptions; }

void HotelSetupKL::Initialization() {
    auto C = std::make_unique<TCatalogue>();
    C->Rows = CompiledSettingRecords();
    LoadHeaderCaption(C->Rows, OwnHeaderCaption);
    C->HouseOwnerCaptions = LoadResStrings<4>(u"HotelSetupKL.HouseOwnerCaptions",
                                              {u"Unknown", u"Only house owner", u"Not house owner", u"All"});
    for (const THeaderCaption& H : SharedHeaderCaptions) LoadHeaderCaption(C->Rows, H);
    CheckSettingRecords(C->Rows);
    BuildMachineDefaults(C->Rows);
    GCatalogue.Set(std::move(C));
}

void HotelSetupKL::Finalization() { GCatalogue.Reset(); }
