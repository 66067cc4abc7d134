// The login service: the singleton, the logged-in values and the login-information rows with their
// session observer (the registry's last login: LoginSMXLastLogin.cpp; the command line:
// LoginSMXCommandLine.cpp).
#include "domain/personnel/LoginSMX.h"

#include "database/BaseX.h"
#include "catalog/VelmoraFX.h"
#include "database/DataComponents.h"
#include "database/PoolableState.h"
#include "database/DataSetCL.h"
#include "domain/cash/CardFX.h"
#include "domain/cash/CashBoxFX.h"
#include "domain/cash/CashBoxPersonelXTabFX.h"
#include "domain/cash/PersonnelCardXTabFX.h"
#include "domain/customers/CentralOfficeSMX.h"
#include "domain/customers/CustomerFX.h"
#include "domain/customers/HotelSMX.h"
#include "domain/personnel/DepartmentFX.h"
#include "domain/personnel/PersonelAccessFX.h"
#include "domain/personnel/PersonelDepartmentsXtabFX.h"
#include "domain/personnel/PersonnelFX.h"
#include "domain/terminals/TerminalFX.h"
#include "foundation/FileLogEntries.h"
#include "domain/series/ProjectCodesFX.h"
#include "domain/settings/HotelSetupTX.h"
#include "foundation/DateTimeKL.h"
#include "domain/personnel/NotificationSMX.h"
#include "domain/personnel/PersonelKL.h"
#include "domain/settings/HotelSetupHooks.h"
#include "domain/terminals/PersonnelLogInfoFX.h"
#include "foundation/Win32CL.h"
#include "platform/os/CommandLine.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/StartupCode.h"
#include "platform/text/AnsiText.h"

#include <cmath>
#include <exception>

namespace {

// The unit's state: the service (owned), the shut-down flag and the session observer (owned).
TLoginSMX* GLogin = nullptr;
// Finalization sets this just before it frees the service. From then on GetLoginSMX answers null
// instead of making a new service, and FreeInstance agrees to delete the old one.
bool GShutDown = false;
LoginSMX::TStateObserver* GObserver = nullptr;
// The cash-box queries of GetCashBox (owned), made on first use: the terminal's cash box and the
// user's cash boxes.
TCashBoxFX* GTerminalCashBox = nullptr;
TCashBoxPersonelXTabFX* GPersonnelCashBox = nullptr;

constexpr int ppNightAuditProgramPart = 12;

// Without a notification hub the event is dropped silently, so logging in and out does not depend
// on one being there.
void Notify(TObject* Sender, TNotificationType AEvent) {
    if (TNotificationSMX* hub = GetNotificationSMX()) hub->DoNotify(Sender, AEvent, nullptr);
}

// Runs one statement of the login-information rows on the reserved session: committed on success,
// rolled back and passed on on failure.
template <class F> void OnLogInfoSession(F Work) {
    // The session opens under PersonnelLogInfoStateName, the title TStateObserver::Update skips.
    // Without that title, opening this session to write a row would count as a new connection and
    // set off another row.
    TStateScope session(LoginSMX::PersonnelLogInfoStateName, {ssoStartTransaction, ssoReserved});
    Work(session.State());
    session.Commit();
}

// Pushes a method on the structured log's trail and pops it again, when a logger is set.
class TMethodTrail {
public:
    // The logger is fetched once and kept, so the destructor pops from the same logger that got
    // the push, even if the global one is exchanged in between.
    explicit TMethodTrail(const char16_t* AName) : FLogger(GetFileLogger()) {
        if (FLogger) PushMethodName(FLogger, AName);
    }
    ~TMethodTrail() {
        if (FLogger) PopMethodName(FLogger);
    }
    // A copy would pop the method name a second time when it is destroyed.
    TMethodTrail(const TMethodTrail&) = delete;
    TMethodTrail& operator=(const TMethodTrail&) = delete;
    TLogger* Logger() const { return FLogger; }

private:
    TLogger* FLogger;
};

// An entry on who is (or was) logged in; the password is none of its values.
void LogLogin(TLogger* ALogger, const String& AText, const TLoginInfoClass& AInfo) {
    // Callers hand over trail.Logger() unchecked, so a null logger simply means no entry.
    if (!ALogger) return;
    // Names and values pair up by position, six of each. The name UserId carries the user's login
    // text, not his number, and HCN carries the hotel id.
    LogParams(ALogger, letInfo, AText, u"UserId;DepartmentId;Department;HCN;HotelNumber;Hotel",
              {TVarRec(AInfo.GetUserLogin()), TVarRec(AInfo.GetDepartmentId()), TVarRec(AInfo.GetDepartmentName()),
               TVarRec(AInfo.GetHotelId()), TVarRec(AInfo.GetHotelNumber()), TVarRec(AInfo.GetHotelName())},
              ppsBasic2);
}

const TPersonelDef& PersonelCols() { return *VelmoraDef->Personel(); }
const TDepartmentsDef& DepartmentCols() { return *VelmoraDef->Departments(); }

// Passwords are compared as the login always has: letter case ignored. A password never stored
// matches nothing.
bool SamePassword(const TField& AStored, const String& APassword) {
    // The null test has to come before the text comparison: VarToStr turns null into an empty
    // text, which would equal an empty typed password.
    const Variant stored = AStored.GetValue();
    return !stored.IsNull() && !stored.IsEmpty() && AnsiSameText(VarToStr(stored), APassword);
}

int CurrentPid() { return static_cast<int>(OsCommandLine::CurrentProcessId()); }

// A department switch, or the hotel's global setting when the department cannot be read.
bool DepartmentSwitch(bool (*AFlag)(int), int ADepartment, TSetting AGlobal) {
    // A failed department lookup ends here and does not reach the caller. The switch then has the
    // value of the global setting AGlobal.
    try {
        return AFlag(ADepartment);
    } catch (const Exception&) {
        return THotelSetupTX::SettingBool(AGlobal, 0);
    }
}

// A query kept by the unit whose session went away (the pool was cleared) can no longer read: it is
// made anew.
template <class T> void DropIfSessionGone(T*& AQuery) {
    if (AQuery && AQuery->GetState() == nullptr) {
        // The pointer is passed by reference and set to null, so the null test that follows in
        // GetCashBox builds and prepares a new query.
        delete AQuery;
        AQuery = nullptr;
    }
}

// Answers the hotel settings through the hook that Initialization installs; 0 means nobody is
// logged in. It reads GLogin directly, so the question never creates the service, and it tests the
// state first because GetUserIDNumber throws without a login.
int LoggedInUser() {
    TLoginSMX* login = GLogin;
    if (!login || login->GetLoginState() != lsLoggedIn) return 0;
    return login->GetUserIDNumber();
}

}  // namespace

// ---- The singleton ----

TLoginSMX::TLoginSMX() : TComponent(nullptr), FLoginInfo(std::make_unique<TLoginInfoClass>(true)) {
    // A terminal name that the login information already brought along is kept; the computer
    // supplies one only when it is empty.
    if (FLoginInfo->GetTerminal().empty()) FLoginInfo->SetTerminal(TWin32CL::GetTerminal(String()));
    // Logout doubles as the initializer: it puts the logged-out defaults (-1, empty texts, 999
    // days) in place, so they are listed in one spot.
    Logout(false);
}

TLoginSMX::~TLoginSMX() = default;

// The owner argument is ignored and the component is made without an owner, so no other component
// frees it. A second call returns the existing instance.
TLoginSMX* TLoginSMX::NewInstance(TComponent*) {
    if (!GLogin) GLogin = new TLoginSMX();
    return GLogin;
}

void TLoginSMX::FreeInstance() {
    // Guards against callers that treat the service like an ordinary component. Finalization
    // raises the flag first and then calls this method.
    if (!GShutDown) throw Exception(u"TLoginSMX: Don't Free the TLoginSMX Singleton. It'll be Freed automatically!");
    // The pointer is cleared before the delete, so code that runs during destruction and asks
    // GetLoginSMX gets null and not a half-destroyed object.
    if (GLogin == this) GLogin = nullptr;
    delete this;
}

// Creates the service on first use. After shut-down the answer is null, which is why the session
// observer tests it.
TLoginSMX* GetLoginSMX() {
    if (!GLogin && !GShutDown) TLoginSMX::NewInstance(nullptr);
    return GLogin;
}

// ---- Logout and the checked values ----

void TLoginSMX::Logout(bool isChangingUser) {
    // Read before the reset below overwrites the state; it decides whether listeners are told of a
    // logout at all.
    const bool wasLoggedIn = FLoginState == lsLoggedIn;
    {
        // The lock covers the reset alone and is released before Notify. A listener that calls one
        // of the checked getters takes the same mutex, and a std::mutex still held by this thread
        // would block it for good.
        std::lock_guard<std::mutex> lock(FCriticalSection);
        // During a user change the state stays logged in although the values are cleared. The
        // checked getters then answer -1 or empty instead of throwing, and the next Login sees a
        // user change and not a first login.
        FLoginState = isChangingUser ? lsLoggedIn : lsNotLoggedIn;
        TLoginInfoClass& info = *FLoginInfo;
        info.SetUserId(-1);
        info.SetCashDeskId(-1);
        info.SetUserLogin(String());
        info.SetUserPassword(String());
        info.SetUserGroup(ugNone);
        info.SetUserType(utNotDefined);
        info.SetUserFirstName(String());
        info.SetUserLastName(String());
        info.SetDepartmentName(String());
        info.SetDepartmentId(-1);
        info.SetHotelNumber(-1);
        info.SetHotelId(-1);
        info.SetHotelName(String());
        info.SetIsMasterLogin(false);
        info.SetExpires(0);
        // The value 999 stands until PasswordExpired(true) stores a real number of days.
        info.SetExpiresIn(999);
        // FillLoginInfo uses the same default for a master login without a personnel row; the two
        // places belong together.
        info.SetPreferredLanguageId(9);
    }
    if (wasLoggedIn) Notify(this, ntLogout);
}

// Reads the value and the login state under one lock, so both belong to the same moment, and
// throws AText only after the lock is released. Read runs even when nobody is logged in, so it
// must cope with the logged-out defaults. It must not call another checked getter, which would
// lock the same mutex twice. The result type needs a default value.
template <class F> auto TLoginSMX::Checked(F Read, const char16_t* AText) -> decltype(Read()) {
    bool loggedIn;
    decltype(Read()) value{};
    {
        std::lock_guard<std::mutex> lock(FCriticalSection);
        value = Read();
        loggedIn = FLoginState == lsLoggedIn;
    }
    if (!loggedIn) throw Exception(AText);
    return value;
}

int TLoginSMX::GetUserIDNumber() {
    return Checked([this] { return FLoginInfo->GetUserId(); },
                   u"TLoginSMX.GetUserIDNumber: Trying to read UserID number while not logged in.");
}
String TLoginSMX::GetUserName() {
    return Checked([this] { return FLoginInfo->GetUserLogin(); },
                   u"TLoginSMX.GetUserName: Trying to read username while not logged in.");
}
int TLoginSMX::GetCashDesk() {
    return Checked([this] { return FLoginInfo->GetCashDeskId(); },
                   u"TLoginSMX.GetCashDesk: Trying to read CashDesk number while not logged in.");
}
String TLoginSMX::GetPassword() {
    return Checked([this] { return FLoginInfo->GetUserPassword(); },
                   u"TLoginSMX.GetPassword: Trying to read user password while not logged in.");
}
TUserGroup TLoginSMX::GetUserGroup() {
    return Checked([this] { return FLoginInfo->GetUserGroup(); },
                   u"TLoginSMX.GetUserGroup: Trying to read user group while not logged in.");
}
TUserType TLoginSMX::GetUserType() {
    return Checked([this] { return FLoginInfo->GetUserType(); }, u"Trying to read user type while not logged in.");
}
String TLoginSMX::GetFirstname() {
    return Checked([this] { return FLoginInfo->GetUserFirstName(); },
                   u"Trying to read user firstname while not logged in.");
}
String TLoginSMX::GetLastname() {
    return Checked([this] { return FLoginInfo->GetUserLastName(); },
                   u"TLoginSMX.GetLastName: Trying to read user lastname while not logged in.");
}
String TLoginSMX::GetFullName() {
    // Both names are read under the same lock, so they cannot come from two different users. The
    // space is added even when one name is empty: first name "Ann" without a last name gives "Ann
    // ".
    return Checked([this] { return FLoginInfo->GetUserFirstName() + u" " + FLoginInfo->GetUserLastName(); },
                   u"Trying to read user fullname while not logged in.");
}
String TLoginSMX::GetDepartmentName() {
    return Checked([this] { return FLoginInfo->GetDepartmentName(); },
                   u"Trying to read department name while not logged in.");
}
int TLoginSMX::GetPK_Department() {
    return Checked([this] { return FLoginInfo->GetDepartmentId(); },
                   u"TLoginSMX.GetPK_Department: Trying to read PK_Department while not logged in.");
}
int TLoginSMX::GetHotelNumber() {
    return Checked([this] { return FLoginInfo->GetHotelNumber(); },
                   u"Trying to read hotel number while not logged in.");
}
// This is the value kept as hotel id, not the hotel number. FillLoginInfo looks it up from the
// hotel number and starts from -1.
int TLoginSMX::GetHotelCustomerNumber() {
    return Checked([this] { return FLoginInfo->GetHotelId(); },
                   u"Trying to read hotel customer number while not logged in.");
}
String TLoginSMX::GetHotelName() {
    return Checked([this] { return FLoginInfo->GetHotelName(); }, u"Trying to read hotel name while not logged in.");
}
TDateTime TLoginSMX::GetExpires() {
    return Checked([this] { return FLoginInfo->GetExpires(); },
                   u"Trying to read password expiry date while not logged in.");
}
int TLoginSMX::GetExpiresIn() {
    return Checked([this] { return FLoginInfo->GetExpiresIn(); },
                   u"Trying to read password expiry in days while not logged in.");
}
int TLoginSMX::GetPreferredLanguageID() {
    return Checked([this] { return FLoginInfo->GetPreferredLanguageId(); },
                   u"TLoginSMX.GetPreferredLanguageID: Trying to read PreferredLanguageID while not logged in.");
}
TSelectorAreaFunctions TLoginSMX::GetArea() {
    return Checked([this] { return FLoginInfo->GetArea(); },
                   u"TLoginSMX.GetArea: Trying to read Area while not logged in.");
}
int TLoginSMX::GetLocalGiftTokenHotelId() {
    return Checked([this] { return FLoginInfo->GetLocalGiftTokenHotelId(); },
                   u"Trying to read LocalGiftTokenHotelId while not logged in.");
}

String TLoginSMX::GetCashDeskName() {
    return Checked(
        [this] {
            // Reads the login information directly: GetCashDesk would lock the mutex that Checked
            // already holds here.
            const int cashDesk = FLoginInfo->GetCashDeskId();
            // Logout stores -1 for no cash desk, which gives an empty name without touching the
            // shared list.
            if (cashDesk < 0) return String();
            TBasicClient* list = TCashBoxFX::Shared()->GetClient();
            list->First();
            // Locate moves the cursor of the shared cash-box list, so code that walks this list
            // must not count on its position after asking for the name.
            if (!list->Locate(VelmoraDef->CashBox()->PK_CashBox(), Variant(cashDesk), TLocateOptions{}))
                return String();
            return list->FieldByName(VelmoraDef->CashBox()->Name()).GetAsString();
        },
        u"TLoginSMX.GetCashDeskName: Trying to read CashDesk name while not logged in.");
}

bool TLoginSMX::CanUserLoginAtHotel(int AHotelCustomerNumber) {
    if (!FHotelList && FLoginState == lsLoggedIn) {
        FHotelList = std::make_unique<TStringList>();
        FHotelList->SetCommaText(
            TPersonelDepartmentsXtabFX::GetHotelNumbersFromUserIDNumber(GetUserIDNumber(), GetIsMasterLogin()));
    }
    // Without a list, because nobody has been logged in at a call so far, no hotel is allowed.
    if (!FHotelList) return false;
    // The argument is a customer number while the list holds hotel numbers, so it is translated
    // first. If customer 5012 is hotel 3, the list is searched for the entry "3"; whole entries
    // are compared, so "13" does not match.
    const int hotel = TCustomerFX::SharedHotels()->HotelNumberByCustomerNumber(AHotelCustomerNumber);
    return FHotelList->IndexOf(IntToStr(hotel)) >= 0;
}

// The key is stored in any case. The colour is replaced only when the key is not 0 and has a row
// in the shared project list.
void TLoginSMX::SetLoggedInProjectNumberPK(int Value) {
    FLoggedProjectNumberPK = Value;
    if (Value == 0) return;
    TBasicClient* projects = TProjectCodesFX::Shared()->GetClient();
    if (projects->Locate(VelmoraDef->ProjectCodes()->PK_ProjectCode(), Variant(Value), TLocateOptions{}))
        FLoggedInProjectColor = projects->FieldByName(VelmoraDef->ProjectCodes()->Color()).GetAsInteger();
}

String TLoginSMX::GetSystemInfoText() {
    TLoginSMX* login = GetLoginSMX();
    const TUserType type = login->GetUserType();
    // The two automation user types are shown under names from the settings: name 2 for the day
    // user, name 1 for the night user. Other types show their login name. GetUserType throws when
    // nobody is logged in, and so does this method.
    const String user = type == utAutoDay     ? THotelSetupTX::Setting(hsReportAutomationUserName2, 0)
                        : type == utAutoNight ? THotelSetupTX::Setting(hsReportAutomationUserName1, 0)
                                              : login->GetUserName();
    // The date is the hotel's system date while the time comes from the computer's clock, so
    // around a day change the two can belong to different days.
    return Format(u"%0:s %1:s kl. %2:s",
                  {TVarRec(user), TVarRec(FormatDateTime(DefaultDateFormat(), THotelSetupTX::SystemDateGet())),
                   TVarRec(FormatDateTime(DefaultTimeFormat(), Time()))});
}

// ---- Logging in ----

TPersonnelFX* TLoginSMX::LoginList() {
    // The list is opened once and then kept, so later logins check against the rows read at that
    // time. ChangePassword therefore has to carry a new password into it through RememberPassword.
    if (!FPersonnel) {
        auto list = std::make_unique<TPersonnelFX>(nullptr);
        list->SelectUserForLogin();
        list->GetClient()->Open();
        // Handed over only after the opening succeeded. If Open throws, FPersonnel stays null and
        // the next call tries again from the start.
        FPersonnel = std::move(list);
    }
    return FPersonnel.get();
}

// Checks a login without changing the login values. Besides the error code it leaves a second
// result: the cursor of the login list on the user's row, with FUserRowFound telling whether there
// is one. FillLoginInfo copies from that row, so nothing may move the cursor between the two
// calls.
TLoginError TLoginSMX::CanLogin(TSelectorAreaFunctions AModule, const String& AUserName, const String& APassword,
                                int APK_Department, int AHotelNumber) {
    TMethodTrail trail(u"TLoginSMX.CanLogin");
    FUserRowFound = false;
    try {
        // Has to come before the checks, since both check methods use FPersonnel without testing
        // it for null.
        LoginList();
        if (AUserName.empty()) return erInvalidLogin;
        if (IsMasterUserName(AUserName) || AModule == afExecDummy)
            return CheckMasterOrSystemLogin(AModule, AUserName, APassword, APK_Department, AHotelNumber);
        return CheckUserLogin(AModule, AUserName, APassword, APK_Department);
    } catch (const Exception& E) {
        // After an exception the cursor may stand on any row, so it must not pass for the user's.
        // The exception is logged and goes to the caller as erUnspecifiedError.
        FUserRowFound = false;
        if (TLogger* logger = trail.Logger())
            LogParams(logger, letError, E.Message(), u"UserID;PK_Department;HotelNumber",
                      {TVarRec(AUserName), TVarRec(APK_Department), TVarRec(AHotelNumber)}, ppsBasic2);
        return erUnspecifiedError;
    }
}

// The master user name and the system's own users (afExecDummy): the user is looked up by name alone
// and the department in the shared department list. The master user name needs the master password;
// under afExecDummy the user's own stored password also serves. A master login may have no row of its
// own; then no row's expiry counts.
TLoginError TLoginSMX::CheckMasterOrSystemLogin(TSelectorAreaFunctions AModule, const String& AUserName,
                                                const String& APassword, int APK_Department, int AHotelNumber) {
    // Relies on CanLogin having called LoginList just before.
    TBasicClient* list = FPersonnel->GetClient();
    const bool found = list->Locate(PersonelCols().UserIDCode(), Variant(AUserName), TLocateOptions{loCaseInsensitive});
    bool departmentFound = false;
    if (found) {
        TBasicClient* departments = TDepartmentFX::Shared()->GetClient();
        // Hotel -1 means that any hotel will do and the key alone decides. Otherwise both must
        // match: department 7 asked for with hotel 2 is not found when it belongs to hotel 3.
        departmentFound =
            AHotelNumber != -1
                ? departments->Locate(DepartmentCols().PK_Department() + u";" + DepartmentCols().HotelNumber(),
                                      Variant::ArrayOf({Variant(APK_Department), Variant(AHotelNumber)}),
                                      TLocateOptions{})
                : departments->Locate(DepartmentCols().PK_Department(), Variant(APK_Department), TLocateOptions{});
    }
    const bool masterName = IsMasterUserName(AUserName);
    // The master user name may go on without a personnel row or a known department; other names
    // need both.
    if (!(found && departmentFound) && !masterName) return erInvalidLogin;
    // For a master name without a row this stays False, and FillLoginInfo then takes neutral
    // values instead of those of whatever row the cursor stands on.
    FUserRowFound = found;
    const bool passwordOk =
        (masterName && IsMasterPassword(APassword)) ||
        (AModule == afExecDummy && found && SamePassword(list->FieldByName(PersonelCols().PASSWD()), APassword));
    if (!passwordOk) return erInvalidLogin;
    // The test of found comes first because the user type and the expiry are both read from the
    // row under the cursor. Being after the password test, an expired password is reported only to
    // someone who typed it correctly.
    if (found && list->FieldByName(PersonelCols().UserTypeNumber()).GetAsInteger() < 2 && PasswordExpired(false))
        return erPasswordExpired;
    return erNone;
}

// An ordinary login: the user in his department, his password, its expiry (asked only of the right
// password) and his right to start the module.
TLoginError TLoginSMX::CheckUserLogin(TSelectorAreaFunctions AModule, const String& AUserName, const String& APassword,
                                      int APK_Department) {
    const bool wasLoggedIn = FLoginState == lsLoggedIn;
    TBasicClient* list = FPersonnel->GetClient();
    // The login list can hold a user once for each of his departments, so name and department
    // together pick the row. FillLoginInfo later takes the department and hotel from this very
    // row.
    if (!list->Locate(PersonelCols().UserIDCode() + u";" + DepartmentCols().PK_Department(),
                      Variant::ArrayOf({Variant(AUserName), Variant(APK_Department)}),
                      TLocateOptions{loCaseInsensitive}))
        return erInvalidLogin;
    FUserRowFound = true;
    TLoginError result = erNone;
    if (!SamePassword(list->FieldByName(PersonelCols().PASSWD()), APassword)) result = erInvalidLogin;
    else if (list->FieldByName(PersonelCols().UserTypeNumber()).GetAsInteger() < 2 && PasswordExpired(false))
        result = erPasswordExpired;
    // The master user name typed as a password asks for the master login.
    if (IsMasterUserName(APassword)) result = erMasterPasswordRequired;
    if (result != erNone) return result;
    TPersonelAccessFX* access = TPersonelAccessFX::Shared();
    // HasAccess answers for the user whose rows were loaded last, so those of the user who wants
    // to log in must be loaded before the question.
    access->LoadAccessForUser(list->FieldByName(PersonelCols().UserIDNumber()).GetAsInteger());
    if (access->HasAccess(static_cast<int>(AModule), ppSelector) == alNoAccess) result = erNoAccess;
    // The shared access rows stay those of the user logged in now.
    if (wasLoggedIn) access->LoadAccessForUser(FLoginInfo->GetUserId());
    return result;
}

// Works on the row under the login list's cursor, so the caller must have placed it on the user
// first. With Record False it only answers; with True it also stores the expiry date and the days
// left in the login information.
bool TLoginSMX::PasswordExpired(bool Record) {
    if (FLoginInfo->GetIsMasterLogin()) return false;
    int days = THotelSetupTX::SettingInt(hsDefaultPasswordExpireAfter, 0);
    // A general period of 0 or less switches expiry off for everybody, because a user's own period
    // is looked at only after this test.
    if (days <= 0) return false;
    TBasicClient* list = FPersonnel->GetClient();
    const int own = list->FieldByName(PersonelCols().PasswordExpireAfter()).GetAsInteger();
    // A personal period replaces the general one in either direction: with 30 days in general and
    // 90 of his own, the user has 90.
    if (own > 0) days = own;
    const TDateTime expiry = list->FieldByName(PersonelCols().DateOfPassword()).GetAsDateTime() + days;
    const TDateTime today = THotelSetupTX::SystemDateGet();
    const auto daysLeft = static_cast<int32_t>(std::trunc(expiry - today));
    // The last day still counts as valid. A password of day 45000 with a period of 30 expires on
    // day 45030: on that day 0 days are left and it is accepted, on day 45031 the days left are -1
    // and it is expired.
    const bool expired = std::trunc(today) > std::trunc(expiry);
    if (Record) {
        FLoginInfo->SetExpires(expiry);
        FLoginInfo->SetExpiresIn(daysLeft);
    }
    return expired;
}

TLoginError TLoginSMX::Login(TSelectorAreaFunctions AModule, const String& AUserName, const String& APassword,
                             int APK_Department, int AHotelNumber, int AProjectID, bool ConfirmLogin) {
    TMethodTrail trail(u"TLoginSMX.Login");
    // Kept from before the login, because the state is logged in by the time the notification is
    // chosen.
    const bool wasLoggedIn = FLoginState == lsLoggedIn;
    TLoginError result = CanLogin(AModule, AUserName, APassword, APK_Department, AHotelNumber);
    // With ConfirmLogin even correct values end as an invalid login, so nobody is logged in by
    // them. LoginViaParams asks for this when the program was started without parameters.
    if (ConfirmLogin) result = erInvalidLogin;
    // A failure returns before anything is filled in, so a user who was logged in until now stays
    // logged in with his own values.
    if (result != erNone) {
        Notify(this, ntLoginFailed);
        LogLogin(trail.Logger(), u"Login failed", *FLoginInfo);
        return result;
    }
    // Reads the row on which CanLogin left the cursor, so it must follow that call directly and
    // only after erNone.
    FillLoginInfo(AModule, AUserName, APassword, APK_Department, AHotelNumber, AProjectID);
    TLoginInfoClass& info = *FLoginInfo;
    // A user replaced without a logout in between hands his login-information rows on.
    if (info.GetOld()->GetUserId() > 0)
        ChangePersonnelLogInfo(info.GetOld()->GetUserId(), info.GetUserId(), CurrentPid(), TWin32CL::GetCompName());
    // Set only now, because ChangePersonnelLogInfo above tests the state: at a first login it
    // still finds nobody logged in and leaves the rows alone. An exception while the values are
    // filled in also leaves the old state standing.
    FLoginState = lsLoggedIn;
    SaveLoginInfo(info.GetUserPassword(), info.GetUserLogin(), info.GetDepartmentId(), info.GetHotelNumber());
    // Logout(true) keeps the state logged in, so a change of user made through it is reported here
    // as a change too.
    if (wasLoggedIn) {
        Notify(this, ntUserChange);
        LogLogin(trail.Logger(), u"User changed successfully from:", *info.GetOld());
        LogLogin(trail.Logger(), u"User changed successfully to:", info);
    } else {
        Notify(this, ntLogin);
        LogLogin(trail.Logger(), u"Login completed", info);
    }
    return result;
}

void TLoginSMX::FillLoginInfo(TSelectorAreaFunctions AModule, const String& AUserName, const String& APassword,
                              int APK_Department, int AHotelNumber, int AProjectID) {
    TLoginInfoClass& info = *FLoginInfo;
    const TPersonelDef& cols = PersonelCols();
    TBasicClient* list = FPersonnel->GetClient();
    info.SetArea(AModule);
    // Without a row of his own the user gets neutral values; reading the fields anyway would copy
    // some other person's data.
    if (FUserRowFound) {
        info.SetUserId(list->FieldByName(cols.UserIDNumber()).GetAsInteger());
        info.SetUserLogin(list->FieldByName(cols.UserIDCode()).GetAsString());
        // The typed password is kept, not the stored one. As the comparison ignores letter case,
        // the two can differ in it.
        info.SetUserPassword(APassword);
        info.SetUserGroup(static_cast<TUserGroup>(list->FieldByName(cols.UserGroup()).GetAsInteger()));
        info.SetUserType(static_cast<TUserType>(list->FieldByName(cols.UserTypeNumber()).GetAsInteger()));
        info.SetUserFirstName(list->FieldByName(cols.FirstName()).GetAsString());
        info.SetUserLastName(list->FieldByName(cols.LastName()).GetAsString());
        info.SetPreferredLanguageId(list->FieldByName(cols.LanguageIDPrefered()).GetAsInteger());
    } else {
        // A master login without a personnel row of its own: no other user's values.
        info.SetUserId(-1);
        info.SetUserLogin(AUserName);
        info.SetUserPassword(APassword);
        info.SetUserGroup(ugNone);
        info.SetUserType(utNotDefined);
        info.SetUserFirstName(String());
        info.SetUserLastName(String());
        info.SetPreferredLanguageId(9);
    }
    info.SetProjectID(AProjectID);
    SetLoggedInProjectNumberPK(AProjectID);
    if (TLogger* logger = GetFileLogger()) SetLogUserNumber(logger, info.GetUserId());
    const bool master = TPersonnelFX::IsMasterLogin(AUserName, APassword);
    // Must be set before the expiry is worked out at the end, since PasswordExpired returns at
    // once for a master login.
    info.SetIsMasterLogin(master);

    if (master || AModule == afExecDummy) {
        // These logins were looked up by name alone, so the row may belong to another of the
        // user's departments. The department therefore comes from the argument.
        info.SetDepartmentId(APK_Department);
        TBasicClient* departments = TDepartmentFX::Shared()->GetClient();
        departments->First();
        departments->Locate(DepartmentCols().PK_Department(), Variant(APK_Department), TLocateOptions{});
        // An empty department list has no row to read a name from, so the name is then empty.
        info.SetDepartmentName(
            departments->IsEmpty() ? String() : departments->FieldByName(DepartmentCols().Name()).GetAsString());
        // The -1 that stands for any hotel during the check is stored as hotel 0.
        info.SetHotelNumber(AHotelNumber < 0 ? 0 : AHotelNumber);
    } else {
        // An ordinary login ignores the hotel number passed in: name and department picked the
        // row, and the hotel is that of its department.
        info.SetDepartmentId(list->FieldByName(DepartmentCols().PK_Department()).GetAsInteger());
        info.SetDepartmentName(list->FieldByName(DepartmentCols().Name()).GetAsString());
        info.SetHotelNumber(list->FieldByName(DepartmentCols().HotelNumber()).GetAsInteger());
    }

    // Stays -1 when the lookup does not set it, the same value Logout uses for no hotel.
    int hotelCustomer = -1;
    TCustomerFX::GetCustomerNumberFromHotelNumber(info.GetHotelNumber(), hotelCustomer);
    info.SetHotelId(hotelCustomer);
    info.SetHotelName(THotelSMX::HotelName(info.GetHotelNumber(), false));
    int giftTokenHotel = -1;
    // The lookup runs only when the customer table has this column; in a database without it the
    // id stays -1.
    if (TTDataSet::CheckIfFieldExistsSQL(u"GlobalGiftTokenHotelId", VelmoraDef->Customer()->GetTableName()))
        TCustomerFX::GetLocalGiftTokenNumberFromHotelNumber(info.GetHotelNumber(), giftTokenHotel);
    info.SetLocalGiftTokenHotelId(giftTokenHotel);

    // Needed although CanLogin may have loaded these rows already: when a user was logged in
    // before, CheckUserLogin ends by loading that user's rows again.
    TPersonelAccessFX::Shared()->LoadAccessForUser(info.GetUserId());
    // Overrides group and type taken from a personnel row. It must stand before the expiry step,
    // where the system type keeps a master login out.
    if (master) {
        info.SetUserGroup(ugSorvanta);
        info.SetUserType(utSystem);
    }
    // The expiry of the password the user logged in with, for the program to show.
    if (FUserRowFound && info.GetUserType() < utSystem) PasswordExpired(true);
}

// Logs in an automatic user of the given type: it takes the first active one's name and stored
// password and passes them to Login under afExecDummy, where a user's own stored password is
// accepted. Ordinary users are refused, and without an active user of the type the answer is
// erUnspecifiedError.
TLoginError TLoginSMX::SystemLogin(TUserType AUserType, int AHotelNumber) {
    if (AUserType == utOrdinary) return erInvalidLogin;
    String userName, password;
    {
        TPersonnelFX users(nullptr);
        users.Properties->SetUserTypeNumber(AUserType);
        users.Properties->SetActivePerson(1);
        users.GetClient()->Open();
        if (users.GetClient()->IsEmpty()) return erUnspecifiedError;
        userName = users.Properties->GetUserIDCode();
        password = users.Properties->GetPASSWD();
    }
    // The automatic user brings no department along, so the hotel's default auto-charge department
    // is used.
    const int department = TDepartmentFX::GetDefaultAutoChargeDepartment(AHotelNumber, true);
    return Login(afExecDummy, userName, password, department, AHotelNumber, -1, false);
}

// The card supplies only the user name and password. Department and hotel are those of the current
// login or, when nobody is logged in, those of the last one.
TLoginError TLoginSMX::LoginViaCard(TSelectorAreaFunctions AModule, const String& ALoginCardCode) {
    int department = -1, hotel = -1;
    // The getters throw without a login, so they are asked only in this branch.
    if (FLoginState == lsLoggedIn) {
        department = GetPK_Department();
        hotel = GetHotelNumber();
    } else {
        String lastPassword, lastUser;
        GetLastLoginInfo(lastPassword, lastUser, department, hotel);
    }
    int card = 0;
    String userName, password;
    // The second lookup runs only for a known card. If either fails, Login is not reached, so no
    // failed-login notification is sent for an unknown card.
    if (TCardFX::CardExist(ALoginCardCode, card) &&
        TPersonnelCardXTabFX::GetUserInfoFromCard(card, ctLogin, userName, password))
        return Login(AModule, userName, password, department, hotel, -1, false);
    return erInvalidLogin;
}

TLoginError TLoginSMX::LoginViaParams(TSelectorAreaFunctions AModule) {
    if (!NewLoginParameterFormat()) return erUnspecifiedError;
    TLoginInfo params;
    // An exception while the parameters are read is held back until Login has run with whatever
    // values were filled in by then. It is rethrown at the end, and the caller then gets the
    // exception and no result.
    std::exception_ptr failure;
    try {
        ExtractCommandLineParams(params);
        // The department switches such as GetUseQuickLogin read this value, so they follow the
        // department given here even when the login below fails.
        FDepartmentIDForLogin = params.DepartmentId;
        // An empty terminal parameter keeps the name set by the constructor.
        if (!params.Terminal.empty()) FLoginInfo->SetTerminal(params.Terminal);
        FLoginInfo->SetNoPicture(params.NoPicture);
        FLoginInfo->SetWebupdate(params.Webupdate);
    } catch (...) {
        failure = std::current_exception();
    }
    // Without parameters the values come from the registry alone: they are only confirmed.
    const TLoginError result = Login(AModule, params.UserLogin, params.UserPassword, params.DepartmentId,
                                     params.HotelNumber, params.ProjectID, OsCommandLine::ParamCount() == 0);
    if (failure) std::rethrow_exception(failure);
    return result;
}

// ---- Rights, passwords and the logged-in user's row ----

TAccessLevel TLoginSMX::HasAccess(TSelectorAreaFunctions AArea, int AFunction) {
    // Answers no access when nobody is logged in, where the getters above would throw.
    if (FLoginState != lsLoggedIn) return alNoAccess;
    TPersonelAccessFX* access = TPersonelAccessFX::Shared();
    // The shared access object may hold the rows of a different user by now, so those of the
    // logged-in user are loaded before the question.
    access->LoadAccessForUser(FLoginInfo->GetUserId());
    return access->HasAccess(AFunction, AArea);
}

TSelectorAreaFunctions TLoginSMX::ProgramPartToSelectorArea(TProgramPart AModule) {
    // The night audit part is translated here because it has its own area; the other parts go to
    // the general translation.
    return AModule == ppNightAuditStub ? afExecNightAudit : TPersonelAccessFX::ProgramPartToSelectorArea(AModule);
}

// Finds the user of a department by his password and answers his user code, or an empty text
// unless exactly one row fits.
String TLoginSMX::GetUserNameFromPassword(TSelectorAreaFunctions, const String& AUserIDCode, const String& APassword,
                                          int APK_Department, int AHotelNumber) {
    std::unique_ptr<TPersonnelFX> own;
    TPersonnelFX* users = nullptr;
    // Without an ordinary login a separate list is read for the given hotel and freed on return.
    // Otherwise the kept login list is used, and that one has to be handed back unfiltered.
    if (FLoginState != lsLoggedIn || FLoginInfo->GetIsMasterLogin()) {
        own = std::make_unique<TPersonnelFX>(nullptr);
        own->SelectPersonelForLogin(AHotelNumber, TCentralOfficeSMX::CentralBookingType(), TPersonelTypeSet{});
        users = own.get();
    } else {
        users = LoginList();
    }
    TBasicClient* list = users->GetClient();
    if (!list->GetActive()) list->Open();
    const String passwd = PersonelCols().PASSWD();
    const String department = DepartmentCols().PK_Department();
    // The password is compared by the filter's handler, never written into a filter text.
    list->SetFilterOptions(TFilterOptions{foCaseInsensitive, foNoPartialCompare});
    // The handler refers to local variables of this method, so it must be taken off the list
    // before the method returns; the kept login list outlives them.
    list->OnFilterRecord = [&](TDataSet* ADataSet, bool& Accept) {
        const Variant key = ADataSet->FieldByName(department).GetValue();
        // The key is tested for null before it is read as a number, so a row without a department
        // is passed over.
        Accept = !key.IsNull() && !key.IsEmpty() && key.AsInteger() == APK_Department &&
                 SamePassword(ADataSet->FieldByName(passwd), APassword);
    };
    String result;
    try {
        list->SetFiltered(true);
        list->First();
        // Two users with the same password in one department give two rows, and with them no name:
        // the password alone cannot tell them apart.
        if (list->GetRecordCount() == 1) {
            list->Locate(department + u";" + passwd + u";" + PersonelCols().UserIDCode(),
                         Variant::ArrayOf({Variant(APK_Department), Variant(APassword), Variant(AUserIDCode)}),
                         TLocateOptions{loCaseInsensitive});
            list->Locate(department + u";" + passwd, Variant::ArrayOf({Variant(APK_Department), Variant(APassword)}),
                         TLocateOptions{loCaseInsensitive});
            result = list->FieldByName(PersonelCols().UserIDCode()).GetAsString();
        }
    } catch (...) {
        // The same clean-up as on the normal way out. Without it, an exception would leave the
        // kept login list filtered, with a handler pointing to variables that no longer exist.
        list->SetFiltered(false);
        list->OnFilterRecord = nullptr;
        list->SetFilter(String());
        throw;
    }
    list->SetFiltered(false);
    list->OnFilterRecord = nullptr;
    list->SetFilter(String());
    return result;
}

// Writes the new password to the database and to the kept login list. False means that nothing was
// written: the password is too short or too long for the column, or there is no such user.
bool TLoginSMX::ChangePassword(TXState* AState, int AUserIdNumber, const String& ANewPassword) {
    if (static_cast<int64_t>(ANewPassword.size()) < THotelSetupTX::SettingInt(hsMinimumPasswordLength, 0)) return false;
    // A password the column cannot hold whole would be cut: the user could not log in with it.
    const TAttribute* column = PersonelCols().GetItem(PersonelCols().PASSWD());
    if (column && column->FieldSize > 0 && static_cast<int64_t>(ANewPassword.size()) > column->FieldSize) return false;
    TPersonnelFX users(nullptr, AState);
    TBasicClient* rows = users.GetClient();
    rows->Open();
    if (!rows->Locate(PersonelCols().UserIDNumber(), Variant(AUserIdNumber), TLocateOptions{})) return false;
    // The date starts a new expiry period. It is the hotel's system date, the same one
    // PasswordExpired compares with.
    const TDateTime date = THotelSetupTX::SystemDateGet();
    rows->Edit();
    rows->FieldByName(PersonelCols().PASSWD()).SetAsString(ANewPassword);
    rows->FieldByName(PersonelCols().DateOfPassword()).SetAsDateTime(date);
    rows->Post();
    // Post changes only the client's rows; this call sends them to the database.
    rows->ApplyUpdates(-1);
    // Without this the next CanLogin would still compare with the old password in the kept list.
    // GLogin is tested directly so that changing a password does not create the service.
    if (GLogin) GLogin->RememberPassword(AUserIdNumber, ANewPassword, date);
    return true;
}

bool TLoginSMX::ChangePassword(TXState* AState, const String& ANewPassword) {
    // Concerns the logged-in user; GetUserIDNumber throws when there is none.
    if (!ChangePassword(AState, GetUserIDNumber(), ANewPassword)) return false;
    FLoginInfo->SetUserPassword(ANewPassword);
    // The static overload has already put the new date into the kept list. The cursor only needs
    // to go to the user's row, and the recorded expiry is worked out again from there.
    if (FPersonnel && ToLoggedInRow()) PasswordExpired(true);
    return true;
}

void TLoginSMX::RememberPassword(int AUserIdNumber, const String& ANewPassword, TDateTime ADateOfPassword) {
    // With no open list there is nothing to correct, since a later opening reads the new password
    // from the database.
    if (!FPersonnel || !FPersonnel->HasClient() || !FPersonnel->GetClient()->GetActive()) return;
    TBasicClient* list = FPersonnel->GetClient();
    const TPersonelDef& cols = PersonelCols();
    const TBookmark at = list->GetBookmark();
    // Walks the whole list instead of stopping at the first hit: a user with three departments can
    // have three rows, and each must get the new password.
    for (list->First(); !list->Eof(); list->Next()) {
        if (list->FieldByName(cols.UserIDNumber()).GetAsInteger() != AUserIdNumber) continue;
        list->Edit();
        list->FieldByName(cols.PASSWD()).SetAsString(ANewPassword);
        list->FieldByName(cols.DateOfPassword()).SetAsDateTime(ADateOfPassword);
        list->Post();
    }
    // What was read, with the change in it: nothing for the list to apply.
    list->MergeChangeLog();
    // Puts the cursor back where the caller had it, provided that row can still be reached.
    if (list->BookmarkValid(at)) list->GotoBookmark(at);
}

// Moves the login list to the row of the logged-in user in his current department. It does not
// open the list; callers may read the row's fields only when the answer is True.
bool TLoginSMX::ToLoggedInRow() {
    if (FLoginState != lsLoggedIn || !FPersonnel || !FPersonnel->HasClient()) return false;
    TBasicClient* list = FPersonnel->GetClient();
    if (!list->GetActive()) return false;
    return list->Locate(PersonelCols().UserIDNumber() + u";" + DepartmentCols().PK_Department(),
                        Variant::ArrayOf({Variant(FLoginInfo->GetUserId()), Variant(FLoginInfo->GetDepartmentId())}),
                        TLocateOptions{});
}

bool TLoginSMX::GetEnableTimeRegistration() {
    // A master login is answered before any row is looked for, even if its name has a personnel
    // row.
    if (FLoginInfo->GetIsMasterLogin() || !ToLoggedInRow()) return false;
    return FPersonnel->GetClient()->FieldByName(PersonelCols().EnableTimeRegistration()).GetAsBoolean();
}

// ---- Department, switches and cash box ----

String TLoginSMX::GetDepartmentNumber() {
    const Char number = TDepartmentFX::Shared()->DepartmentNumberById(FLoginInfo->GetDepartmentId());
    // The null character stands for no department or an empty number and becomes an empty text.
    // Otherwise the result is one character long, such as "A".
    return number == Char(0) ? String() : String(1, number);
}

// Like the three switches below, this uses FDepartmentIDForLogin instead of the logged-in
// department and does not test the login state, so it can be asked before anyone has logged in.
bool TLoginSMX::GetUseQuickLogin() {
    return DepartmentSwitch(&TDepartmentFX::UseQuickLogin, FDepartmentIDForLogin, hsUseQuickLogin);
}
bool TLoginSMX::GetUseQuickUserChange() {
    return DepartmentSwitch(&TDepartmentFX::QuickUserChange, FDepartmentIDForLogin, hsQuickUserChange);
}
bool TLoginSMX::GetUseForceOperatorUponFunctions() {
    return DepartmentSwitch(&TDepartmentFX::ForceUponOperator, FDepartmentIDForLogin, hsForceOnCashierID);
}
bool TLoginSMX::GetUseOneClickPosting() {
    return DepartmentSwitch(&TDepartmentFX::UseOneClickPosting, FDepartmentIDForLogin, hsOneClickPosting);
}

// Answers the key of the cash box to use, or -1 for none. The terminal's box goes before the
// user's, and the query that fits is left open for GetCashBoxCD.
int TLoginSMX::GetCashBox(int AUserIdNumber, const String& ATerminal) {
    if (!THotelSetupTX::SettingBool(hsFiscalPrinterSweden, 0, TSettingOptionSet{shoBreakOnFirstDiffDefault})) return -1;
    const TCashBoxDef& boxCols = *VelmoraDef->CashBox();
    TTerminalFX* terminals = TTerminalFX::Shared();
    if (terminals->FindName(ATerminal)) {
        const int box = terminals->Properties->GetFK_CashBox();
        TBasicClient* boxes = TCashBoxFX::Shared()->GetClient();
        // The terminal's box counts only if it exists in the shared list and is not marked as
        // deleted; otherwise the search goes on with the user's boxes.
        if (box >= 0 && boxes->Locate(boxCols.PK_CashBox(), Variant(box), TLocateOptions{}) &&
            boxes->FieldByName(boxCols.MarkAsDeleted()).GetAsFloat() == 0) {
            DropIfSessionGone(GTerminalCashBox);
            if (!GTerminalCashBox) {
                auto query = std::make_unique<TCashBoxFX>(nullptr);
                query->SelectForEditList();
                // A placeholder key is in place while the statement is built and prepared; the
                // real key is set at each opening below.
                query->Properties->SetPK_CashBox(0);
                query->CreateSQL();
                query->Prepare();
                // Given to the unit only after it is prepared. If a step before throws, the
                // unique_ptr frees the query and the next call starts again.
                GTerminalCashBox = query.release();
            }
            // The query is kept between calls, so it is closed before the new key is set and
            // opened afterwards to read the rows of that key.
            GTerminalCashBox->GetClient()->Close();
            GTerminalCashBox->Properties->SetPK_CashBox(box);
            GTerminalCashBox->GetClient()->Open();
            return box;
        }
    }
    DropIfSessionGone(GPersonnelCashBox);
    if (!GPersonnelCashBox) {
        auto query = std::make_unique<TCashBoxPersonelXTabFX>(nullptr);
        query->SelectWithCashboxInfo();
        query->Prepare();
        GPersonnelCashBox = query.release();
    }
    TBasicClient* rights = GPersonnelCashBox->GetClient();
    rights->Close();
    GPersonnelCashBox->SetAsInteger(VelmoraDef->CashBoxPersonelXTab()->FK_Personel(), AUserIdNumber);
    GPersonnelCashBox->SetAsInteger(u"FK_Department", FLoginInfo->GetDepartmentId());
    rights->Open();
    // Only a single box is a clear answer. A user with none or with several in this department
    // gets -1.
    if (rights->GetRecordCount() != 1) return -1;
    return rights->FieldByName(VelmoraDef->CashBoxPersonelXTab()->FK_CashBox()).GetAsInteger();
}

TBasicClient* TLoginSMX::GetCashBoxCD() {
    DropIfSessionGone(GTerminalCashBox);
    DropIfSessionGone(GPersonnelCashBox);
    // GetCashBox is called here for its side effect of making and opening a query. When its
    // setting is off it makes none, and the result below is null.
    if (!GTerminalCashBox && !GPersonnelCashBox) GetCashBox(FLoginInfo->GetUserId(), FLoginInfo->GetTerminal());
    if (GTerminalCashBox) return GTerminalCashBox->GetClient();
    if (GPersonnelCashBox) return GPersonnelCashBox->GetClient();
    return nullptr;
}

// ---- The login-information rows ----

bool TLoginSMX::CreatePersonnelLogInfo(int apid, int Aspid, const String& AComputerName) {
    // Only ordinary users get login-information rows; False tells that none was written.
    if (FLoginState != lsLoggedIn || FLoginInfo->GetUserType() != utOrdinary) return false;
    const int user = GetUserIDNumber();
    const int cashDesk = GetCashDesk();
    OnLogInfoSession([&](TXState* state) {
        TPersonnelLogInfoFX rows(nullptr, state);
        rows.Insert();
        rows.Properties->Setspid(Aspid);
        // Process id and terminal name together are what the change and the delete below search
        // by, so all three must be given them in the same form.
        rows.Properties->Setpid(apid);
        rows.Properties->SetFK_UserIdNumber(user);
        rows.Properties->SetFK_CashBox(cashDesk);
        rows.Properties->SetProgramPart(ppNightAuditProgramPart);
        rows.Properties->SetTerminalName(AComputerName);
        rows.Properties->SetCreateDate(Now());
        rows.ExecSQL(false, true);
    });
    return true;
}

// The computer name is bound as a parameter: a name with a quote in it stays a value.
bool TLoginSMX::ChangePersonnelLogInfo(int AOldUserIdNumber, int ANewUserIdNumber, int apid,
                                       const String& AComputerName) {
    // Nothing to hand on counts as success. When Login calls this, the state is still the one from
    // before the login while the user type is already the new user's.
    if (FLoginState != lsLoggedIn || FLoginInfo->GetUserType() != utOrdinary) return true;
    OnLogInfoSession([&](TXState* state) {
        TBaseQuery query(nullptr, state);
        TStringList& sql = query.GetSQL();
        sql.Add(u"UPDATE PersonnelLogInfo SET FK_UserIdNumber = " + IntToStr(ANewUserIdNumber));
        // Process ids repeat from one computer to another, so the condition needs the terminal
        // name as well.
        sql.Add(u"WHERE pid = " + IntToStr(apid));
        sql.Add(u"AND TerminalName = :TerminalName");
        sql.Add(u"AND FK_UserIdNumber = " + IntToStr(AOldUserIdNumber));
        query.ParamByName(u"TerminalName").SetAsString(AComputerName);
        query.ExecSQL();
    });
    return true;
}

// There is no test of the login state, so the rows can still be removed after a logout. All rows
// of this process on this computer go, whichever user they name.
bool TLoginSMX::DeletePersonnelLogInfo(int apid, const String& AComputerName) {
    OnLogInfoSession([&](TXState* state) {
        TBaseQuery query(nullptr, state);
        TStringList& sql = query.GetSQL();
        sql.Add(u"DELETE PersonnelLogInfo");
        sql.Add(u"WHERE pid = " + IntToStr(apid));
        sql.Add(u"AND TerminalName = :TerminalName");
        query.ParamByName(u"TerminalName").SetAsString(AComputerName);
        query.ExecSQL();
    });
    return true;
}

// ---- The session observer and the unit ----

namespace LoginSMX {

void TStateObserver::Update(int32_t Msg, TObject* Data) {
    TVelmoraObserver::Update(Msg, Data);
    if (Msg == msgStateConnected) {
        auto* state = dynamic_cast<TXState*>(Data);
        // Data that is no session is ignored. So is the session on which the rows themselves are
        // written; reacting to it would make every row ask for another.
        if (!state || state->GetTitle() == PersonnelLogInfoStateName) return;
        // In the test that follows, the login state must come before the user type, because
        // GetUserType throws when nobody is logged in.
        TLoginSMX* login = GetLoginSMX();
        // The server process id costs a round trip: asked only when a row is to be written.
        if (!login || login->GetLoginState() != lsLoggedIn || login->GetUserType() != utOrdinary) return;
        const int spid = state->SPID();
        login->CreatePersonnelLogInfo(static_cast<int>(OsCommandLine::CurrentProcessId()), spid,
                                      TWin32CL::GetCompName());
    } else if (Msg == msgStatePoolDestroyed) {
        // Only the process's own pool holds the sessions of its rows: the end of another pool (made
        // for a single task) says nothing about them.
        if (Data != GetStateCollection()) return;
        // After shut-down the service is null and the rows are left as they are.
        if (TLoginSMX* login = GetLoginSMX())
            login->DeletePersonnelLogInfo(static_cast<int>(OsCommandLine::CurrentProcessId()), TWin32CL::GetCompName());
    }
}

// The pointers are only set to null here, not freed: Finalization must have run before a second
// start. An observer that still exists is kept, so whoever holds it does not lose it.
VELMORA_STARTUP_CODE void Initialization() {
    GShutDown = false;
    GLogin = nullptr;
    GTerminalCashBox = nullptr;
    GPersonnelCashBox = nullptr;
    if (!GObserver) GObserver = new TStateObserver();
    // The settings get a plain function to ask for the user's number, and it answers 0 until
    // someone is logged in.
    HotelSetupHooks::SetLoggedInUser(&LoggedInUser);
}

void Finalization() {
    // Taken away first, so the settings no longer ask for the user while the service is being
    // taken apart.
    HotelSetupHooks::SetLoggedInUser(nullptr);
    TStateObserver* observer = GObserver;
    // The pointer is cleared before the delete, so StateObserver() gives out null and not an
    // object under destruction.
    GObserver = nullptr;
    delete observer;
    delete GTerminalCashBox;
    GTerminalCashBox = nullptr;
    delete GPersonnelCashBox;
    GPersonnelCashBox = nullptr;
    // Must stand before FreeInstance, which throws while the flag is False. It also keeps
    // GetLoginSMX from making a new service during the destruction.
    GShutDown = true;
    if (GLogin) GLogin->FreeInstance();
}

// Null before Initialization and after Finalization. The unit keeps ownership, so callers must not
// delete the observer.
TStateObserver* StateObserver() { return GObserver; }

}  // namespace LoginSMX
