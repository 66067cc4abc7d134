// Personnel constants.
#include "domain/personnel/PersonelKL.h"

#include "catalog/VelmoraFX.h"
#include "platform/crypto/PasswordHash.h"
#include "platform/os/System.h"
#include "platform/rtl/ResourceStrings.h"
#include "platform/rtl/StartupCode.h"
#include "platform/rtl/UnitState.h"
#include "platform/text/AnsiText.h"

#include <atomic>
#include <memory>

namespace {

using TPersonelColumnName = const String& (TPersonelDef::*)() const;

// Describes one personnel column without needing the catalog. Column points to the definition's
// getter instead of holding the name, so the table can exist before any definition is built;
// NameColumns calls the getter later.
struct TPersonelColumnRow {
    TPersonelColumnName Column;
    const char16_t* Caption;
    int32_t Width;
};

// Zero-based position in Rows, here the last name. A row inserted above it moves the sort order to
// another column unless this number moves along.
constexpr int SortedRow = 2;

// The position ties things together: it is the index in PersonelColumns and the index with which
// the caption is loaded. A new row needs a higher PersonelColumnCount, and a count above the
// number of rows would leave a null getter for NameColumns to call.
const TPersonelColumnRow Rows[PersonelColumnCount] = {
    {&TPersonelDef::UserIDCode, u"User ID", -1},
    {&TPersonelDef::FirstName, u"First name", 96},
    {&TPersonelDef::LastName, u"Last name", 128},
    {&TPersonelDef::SocialSecurityNumber, u"Social security", -1},
    {&TPersonelDef::DateOfBirth, u"Date of birth", -1},
    {&TPersonelDef::Address1, u"Address 1", 128},
    {&TPersonelDef::Address2, u"Address 2", 128},
    {&TPersonelDef::Address3, u"Address 3", 128},
    {&TPersonelDef::ZipCodeNumber, u"Zipcode", -1},
    {&TPersonelDef::EmploymentDate, u"Employmentdate", -1},
    {&TPersonelDef::BankName, u"Bank", -1},
    {&TPersonelDef::EMailHotel, u"Hotel email", 96},
    {&TPersonelDef::EMailPrivate, u"Private email", 96},
    {&TPersonelDef::MobilePhoneNumber, u"Cellphone", 64},
    {&TPersonelDef::HomepageURL, u"Homepage", 128},
    {&TPersonelDef::FaxNumberHotel, u"Hotel FAX", 96},
    {&TPersonelDef::FaxNumberPrivate, u"Private FAX", 96},
    {&TPersonelDef::PhonePrivate, u"Private phone", 96},
    {&TPersonelDef::PhoneHotel, u"Hotel phone", 96},
    {&TPersonelDef::ActivePerson, u"Active", 64},
    {&TPersonelDef::MarkAsDeleted, u"Marked as deleted", 96},
    {&TPersonelDef::PasswordExpireAfter, u"Password expires", -1},
    {&TPersonelDef::WorkDayStart, u"Workday start", -1},
    {&TPersonelDef::WorkDayEnd, u"Workday end", -1},
};

// ParamDescriptions below runs in the same order. LoginSMXCommandLine looks these words up by
// their text, so a name changed here has to change there too, or its switch has no effect and
// BuildParamList raises for the names it writes.
constexpr std::array<const char16_t*, LoginParamCount> ParamNames{
    u"Help",  u"User",     u"Password",  u"Department",   u"Hotel",
    u"Nopic", u"Terminal", u"WebUpdate", u"RunScheduled", u"Project"};
constexpr std::array<const char16_t*, LoginParamCount> ParamDescriptions{u"Shows supported parameters",
                                                                         u"User login name",
                                                                         u"User login password",
                                                                         u"User login department",
                                                                         u"User login hotel",
                                                                         u"Reduce used graphics",
                                                                         u"Overrides the actual terminal name",
                                                                         u"Selector started by webupdate",
                                                                         u"Client started to run scheduled",
                                                                         u"Logged in with a project"};
constexpr std::array<const char16_t*, 5> GroupNames{u"<None>", u"Sorvanta", u"Supervisor", u"Poweruser", u"User"};

constexpr const char16_t* MasterUserVariable = u"VELMORA_MASTER_USER";
// Names the variable with the hash as MakeMasterPasswordHash makes it, not the password itself.
constexpr const char16_t* MasterHashVariable = u"VELMORA_MASTER_PASSWORD_HASH";

// Filled completely before it is handed to GTables in one Set. Its columns carry captions, widths
// and sort order but no field names.
struct TTables {
    std::array<TColumnProperty, PersonelColumnCount> Columns;
    std::array<String, LoginParamCount> ParamNames;
    std::array<String, LoginParamCount> ParamDescriptions;
    std::array<String, 5> GroupNames;
    String MasterUserName;
    String MasterPasswordHash;
};

TUnitState<TTables> GTables;

// The columns named from the catalog. The names are found when the columns are first asked for after
// the start-up, not while the module loads: finding them builds the catalog's Personel definition.
using TColumns = std::array<TColumnProperty, PersonelColumnCount>;
std::atomic<bool> GStarted{false};  // between the unit's start-up and its shut-down
TLazyUnitState<TColumns> GNamedColumns;

// The tables before the start-up: captions and texts loaded, no column names, no credential.
std::unique_ptr<TTables> BuildTables() {
    auto t = std::make_unique<TTables>();
    for (int i = 0; i < PersonelColumnCount; ++i) {
        TColumnProperty& c = t->Columns[static_cast<size_t>(i)];
        c.Caption = LoadResString(u"PersonelKL.PersonelColumns", i, Rows[i].Caption);
        c.Width = Rows[i].Width;
        c.SortOrder = i == SortedRow ? sortAscending : sortNone;
    }
    t->ParamNames = LoadResStrings<LoginParamCount>(u"PersonelKL.LoginParamNames", ParamNames);
    t->ParamDescriptions = LoadResStrings<LoginParamCount>(u"PersonelKL.LoginParamDescriptions", ParamDescriptions);
    t->GroupNames = LoadResStrings<5>(u"PersonelKL.UserGroupNames", GroupNames);
    return t;
}

// Read before start-up (a tool, a test), the tables are built without names and credential.
void BuildOnFirstUse() { GTables.Set(BuildTables()); }

const TTables& Tables() { return GTables.Get(&BuildOnFirstUse); }

std::unique_ptr<TColumns> NameColumns() {
    // Works on a copy, so the tables keep their columns without names. Row 2, for example, calls
    // LastName() on the definition; with no catalog the copy is returned without names.
    auto columns = std::make_unique<TColumns>(Tables().Columns);
    if (const TPersonelDef* personel = VelmoraDef ? VelmoraDef->Personel() : nullptr)
        for (int i = 0; i < PersonelColumnCount; ++i)
            (*columns)[static_cast<size_t>(i)].FieldName = (personel->*Rows[i].Column)();
    return columns;
}

// The text the master password is compared as: in capitals, as the locale writes them.
String ComparedText(const String& APassword) { return AnsiUpperCase(APassword); }

}  // namespace

const std::array<TColumnProperty, PersonelColumnCount>& PersonelColumns() {
    // The acquire pairs with the release store in Initialization: a thread that sees True also
    // sees the tables set before it. Outside that span the catalog is not touched and the columns
    // come without names.
    return GStarted.load(std::memory_order_acquire) ? GNamedColumns.Get(&NameColumns) : Tables().Columns;
}
const std::array<String, LoginParamCount>& LoginParamNames() { return Tables().ParamNames; }
const std::array<String, LoginParamCount>& LoginParamDescriptions() { return Tables().ParamDescriptions; }
const std::array<String, 5>& UserGroupNames() { return Tables().GroupNames; }

const String& MasterUserName() { return Tables().MasterUserName; }

bool IsMasterUserName(const String& AUserName) {
    const String& name = Tables().MasterUserName;
    // An unset variable gives an empty name; without the first check an empty user name would
    // count as the master user.
    return !name.empty() && AnsiSameText(AUserName, name);
}

bool IsMasterPassword(const String& APassword) {
    const String& hash = Tables().MasterPasswordHash;
    // With no hash configured no password matches, and an empty password is refused before any
    // comparison. Letter case does not count: abc and ABC are compared as the same text.
    return !hash.empty() && !APassword.empty() && PasswordHash::Matches(ComparedText(APassword), hash);
}

// Must go through the same ComparedText as IsMasterPassword; a change to that conversion can make
// hashes already configured stop matching.
String MakeMasterPasswordHash(const String& APassword) { return PasswordHash::Make(ComparedText(APassword)); }

namespace PersonelKL {

VELMORA_STARTUP_CODE void Initialization() {
    GNamedColumns.Reset();
    auto t = BuildTables();
    // An unset variable and one holding only blanks both end as an empty string, which switches
    // the master login off.
    t->MasterUserName = Trim(OsSystem::GetEnv(MasterUserVariable).value_or(String()));
    t->MasterPasswordHash = Trim(OsSystem::GetEnv(MasterHashVariable).value_or(String()));
    GTables.Set(std::move(t));
    // Comes last, because from here on PersonelColumns builds the named columns from the tables
    // just set.
    GStarted.store(true, std::memory_order_release);
}

void Finalization() {
    // Taken back first, so new calls of PersonelColumns turn away from the named columns before
    // these are dropped. A later read builds the tables again through BuildOnFirstUse, with an
    // empty master name and hash.
    GStarted.store(false, std::memory_order_release);
    GNamedColumns.Reset();
    GTables.Reset();
}

}  // namespace PersonelKL
