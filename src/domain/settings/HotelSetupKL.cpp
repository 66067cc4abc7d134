// The settings catalogue built from the compiled rows, and its start-up check.
#include "domain/settings/HotelSetupKL.h"

#include "domain/settings/HotelSetupRows.h"
#include "foundation/CardKL.h"
#include "foundation/FileCL.h"
#include "foundation/StringCL.h"
#include "platform/os/System.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ResourceStrings.h"
#include "platform/rtl/StartupCode.h"
#include "platform/rtl/UnitState.h"
#include "platform/ui/MessageBox.h"

#include <algorithm>
#include <bitset>
#include <memory>
#include <utility>
#include <vector>

namespace {

// The header captions of the editor's header-names tab. The notes headline is this module's own text;
// the others come from the texts that the suite's programs share.
struct THeaderCaption {
    TSetting Setting;
    const char16_t* Key;
    const char16_t* English;
};
constexpr THeaderCaption HeaderCaptions[] = {
    {hsHeaderNotesHeadline, u"HotelSetupKL.HeaderNotesHeadline", u"Note Headline"},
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
constexpr size_t HeaderCaptionCount = std::size(HeaderCaptions);

// What the start-up takes from the language loaded with the module and from the machine. The
// catalogue's rows are made from the compiled data and these on first use, so that loading the module
// checks the compiled rows but copies none of them.
struct TStartUp {
    std::array<String, HeaderCaptionCount> HeaderCaptions;  // in the order of HeaderCaptions
    std::array<String, 4> HouseOwnerCaptions;
    String ProgramFiles;
};

TUnitState<TStartUp> GStartUp;
TLazyUnitState<TSettingRecords> GCatalogue;

// The key a row is known by once start-up has filled it: the compiled one, or, where that is empty,
// the setting's name without its two-letter prefix, as EnumName spells it.
StringView FilledKey(StringView Compiled, size_t Row) {
    if (!Compiled.empty() || Row >= SettingNames.size()) return Compiled;
    const StringView Name = SettingNames[Row];
    return Name.substr(Name.size() < 2 ? Name.size() : 2);
}

// The start-up check over Count rows, row i standing for the setting of ordinal i. RowAt(i) gives row
// i's SettingType and its key as compiled; the check changes nothing.
template <typename TRowAt> void CheckRows(size_t Count, TRowAt RowAt) {
    // Whether every row stands at its own setting, as the compiled table has it: then no setting is
    // present twice and only the keys need the search below.
    bool ownPlaces = true;
    for (size_t i = 0; i < Count; ++i) {
        const TSetting setting = RowAt(i).first;
        if (static_cast<size_t>(setting) == i) continue;
        ownPlaces = false;
        ShowMessage(u"HotelSetupKL (" + EnumName(setting) + u") <> HotelSetupTL (" +
                    EnumName(static_cast<TSetting>(i)) + u")");
    }
    // The keys as compiled, trimmed, compared without regard to the case of a to z: a later row still
    // holds its compiled key when an earlier one is compared with it. Rows are found again through two
    // sorted lists (by key and by setting), so the check takes n log n; the messages come in the order
    // of a comparison of every row with every later one. The keys are views of the rows' own texts, so
    // the check copies none of them.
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
    for (size_t i = 0; i < Count; ++i) {
        const auto [setting, key] = RowAt(i);
        if (!key.empty()) ByKey.emplace_back(trimmed(key), i);
        if (!ownPlaces) BySetting.emplace_back(static_cast<int>(setting), i);
    }
    std::sort(ByKey.begin(), ByKey.end(), keyOrder);
    std::sort(BySetting.begin(), BySetting.end());
    // Few rows have a compiled key. A key can only match one of theirs when it has the same length and
    // the same first and last letter, case aside: a key whose mark is not among theirs is not looked for.
    auto upper = [](Char C) { return C >= u'a' && C <= u'z' ? static_cast<Char>(C - 32) : C; };
    auto mark = [&upper](StringView K) -> size_t {
        return K.empty() ? 0 : (K.size() * 1031 + upper(K.front()) * 37 + upper(K.back())) % 4096;
    };
    std::bitset<4096> KeyMarks;
    for (const auto& [key, row] : ByKey) KeyMarks.set(mark(key));
    std::vector<size_t> Later;
    for (size_t i = 0; i < Count; ++i) {
        const auto [setting, compiledKey] = RowAt(i);
        const StringView rowKey = FilledKey(compiledKey, i);
        // The later rows of the same setting or with the same compiled key, each once, in their order.
        Later.clear();
        const auto bySetting = std::make_pair(static_cast<int>(setting), i);
        for (auto it = std::upper_bound(BySetting.begin(), BySetting.end(), bySetting);
             it != BySetting.end() && it->first == bySetting.first; ++it)
            Later.push_back(it->second);
        const auto byKey = std::make_pair(trimmed(rowKey), i);
        if (KeyMarks.test(mark(byKey.first)))
            for (auto it = std::upper_bound(ByKey.begin(), ByKey.end(), byKey, keyOrder);
                 it != ByKey.end() && SameText(it->first, byKey.first); ++it)
                Later.push_back(it->second);
        if (Later.empty()) continue;
        std::sort(Later.begin(), Later.end());
        Later.erase(std::unique(Later.begin(), Later.end()), Later.end());
        for (size_t j : Later)
            ShowMessageBox(u"HotelSetupKL.initialization: A setting is present twice!\r\r" + String(rowKey) + u" = " +
                               String(RowAt(j).second),
                           u"Error", mbfOK | mbfIconError);
    }
}

// The rest of the start-up's work on the rows: every empty key filled and nothing cached.
void FillKeys(TSettingRecords& Rows) {
    for (size_t i = 0; i < Rows.size(); ++i) {
        TSettingRecord& R = Rows[i];
        if (R.SearchKey.empty()) R.SearchKey.assign(FilledKey(R.SearchKey, i));
        R.Loaded = -1;
    }
}

// The texts and the folder, and the check of the compiled rows: what the start-up does at load.
VELMORA_STARTUP_CODE void StartUp() {
    auto S = std::make_unique<TStartUp>();
    for (size_t i = 0; i < HeaderCaptionCount; ++i)
        S->HeaderCaptions[i] = LoadResString(HeaderCaptions[i].Key, HeaderCaptions[i].English);
    S->HouseOwnerCaptions = LoadResStrings<4>(u"HotelSetupKL.HouseOwnerCaptions",
                                              {u"Unknown", u"Only house owner", u"Not house owner", u"All"});
    CheckRows(CompiledSettings.size(), [](size_t i) {
        return std::pair<TSetting, StringView>(CompiledSettings[i].SettingType, CompiledSettings[i].SearchKey.View());
    });
    S->ProgramFiles = TFileCL::SHSpecialFolder(CSIDL_PROGRAM_FILES_ID);
    GStartUp.Set(std::move(S));
}

// Read before start-up (a tool, a test), the catalogue starts up first.
const TStartUp& StartedUp() { return GStartUp.Get(&StartUp); }

// The catalogue as the start-up leaves it: the compiled rows, keys filled, nothing cached, and the
// defaults that come from the language, the credit-card columns and the program-files folder.
std::unique_ptr<TSettingRecords> BuildCatalogue() {
    const TStartUp& S = StartedUp();
    auto Rows = std::make_unique<TSettingRecords>(CompiledSettingRecords());
    FillKeys(*Rows);
    for (size_t i = 0; i < HeaderCaptionCount; ++i) (*Rows)[HeaderCaptions[i].Setting].Default = S.HeaderCaptions[i];
    TStringArray Columns(CreditCardColumnNames.begin(), CreditCardColumnNames.end());
    (*Rows)[hsCCITransactionTextSetup].Default = TString::ArrayToCSV(u" ", u"[", u"]", Columns);
    (*Rows)[hsInterface_ISP_DB_LocalFolder].Default = S.ProgramFiles + u"\\Wavestall\\DataSource";
    (*Rows)[hsInterface_ISP_DB_PWD_EncryptorPath].Default = S.ProgramFiles + u"\\Wavestall\\Dispatcher";
    return Rows;
}

}  // namespace

TSettingRecords CompiledSettingRecords() {
    TSettingRecords Rows(CompiledSettings.size());
    for (size_t i = 0; i < CompiledSettings.size(); ++i) {
        const TCompiledSetting& C = CompiledSettings[i];
        TSettingRecord& R = Rows[i];
        R.Tab = C.Tab;
        R.SearchKey = C.SearchKey.View();
        R.Default = C.Default.View();
        R.SettingType = C.SettingType;
        R.Kind = C.Kind;
        R.PH = C.PH;
        R.Loaded = 0;
    }
    return Rows;
}

void CheckSettingRecords(TSettingRecords& ARecords) {
    CheckRows(ARecords.size(), [&ARecords](size_t i) {
        return std::pair<TSetting, StringView>(ARecords[i].SettingType, ARecords[i].SearchKey);
    });
    FillKeys(ARecords);
}

TSettingRecords& SettingRecords() { return GCatalogue.Get(&BuildCatalogue); }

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

const std::array<String, 4>& HouseOwnerCaptions() { return StartedUp().HouseOwnerCaptions; }

VELMORA_STARTUP_CODE void HotelSetupKL::Initialization() {
    GCatalogue.Reset();
    StartUp();
}

void HotelSetupKL::Finalization() {
    GCatalogue.Reset();
    GStartUp.Reset();
}
