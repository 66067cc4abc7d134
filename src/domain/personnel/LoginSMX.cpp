// The login service: the singleton, the logged-in values, the registry's last login, the command-line
// parameters and the login-information rows with their session observer.
#include "domain/personnel/LoginSMX.h"

#include "database/BaseX.h"
#include "catalog/VelmoraFX.h"
#include "database/DataComponents.h"
#include "database/PoolableState.h"
#include "domain/cash/CashBoxFX.h"
#include "domain/customers/CustomerFX.h"
#include "domain/personnel/PersonelDepartmentsXtabFX.h"
#include "domain/series/ProjectCodesFX.h"
#include "domain/settings/HotelSetupTX.h"
#include "foundation/DateTimeKL.h"
#include "domain/personnel/NotificationSMX.h"
#include "domain/personnel/PersonelKL.h"
#include "domain/settings/HotelSetupHooks.h"
#include "domain/terminals/PersonnelLogInfoFX.h"
#include "foundation/Win32CL.h"
#include "platform/os/CommandLine.h"
#include "platform/os/DataProtection.h"
#include "platform/os/Registry.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/text/AnsiText.h"

namespace {

// The unit's state: the service (owned), the shut-down flag and the session observer (owned).
TLoginSMX* GLogin = nullptr;
bool GShutDown = false;
LoginSMX::TStateObserver* GObserver = nullptr;

constexpr int ppNightAuditProgramPart = 12;

// The registry key of the terminal's last login: per database and terminal.
String LastLoginKey() {
    return u"Software\\Velmora\\" + TXState::GetDefaultState()->GetDatabaseName() + u"\\" + GetLoginSMX()->GetTerminal();
}

void Notify(TObject* Sender, TNotificationType AEvent) {
    if (TNotificationSMX* hub = GetNotificationSMX()) hub->DoNotify(Sender, AEvent, nullptr);
}

// Runs one statement of the login-information rows on the reserved session: committed on success,
// rolled back and passed on on failure.
template <class F>
void OnLogInfoSession(F Work) {
    TXState* state = TXState::Get(LoginSMX::PersonnelLogInfoStateName, nullptr, true, true);
    try {
        Work(state);
    } catch (...) {
        TXState::Drop(state, false);
        throw;
    }
    TXState::Drop(state, true);
}

int LoggedInUser() {
    TLoginSMX* login = GLogin;
    if (!login || login->GetLoginState() != lsLoggedIn) return 0;
    return login->GetUserIDNumber();
}

}  // namespace

// ---- The singleton ----

TLoginSMX::TLoginSMX() : TComponent(nullptr), FLoginInfo(std::make_unique<TLoginInfoClass>(true)) {
    if (FLoginInfo->GetTerminal().empty()) FLoginInfo->SetTerminal(TWin32CL::GetTerminal(String()));
    Logout(false);
}

TLoginSMX::~TLoginSMX() = default;

TLoginSMX* TLoginSMX::NewInstance(TComponent*) {
    if (!GLogin) GLogin = new TLoginSMX();
    return GLogin;
}

void TLoginSMX::FreeInstance() {
    if (!GShutDown) throw Exception(u"TLoginSMX: Don't Free the TLoginSMX Singleton. It'll be Freed automatically!");
    if (GLogin == this) GLogin = nullptr;
    delete this;
}

TLoginSMX* GetLoginSMX() {
    if (!GLogin && !GShutDown) TLoginSMX::NewInstance(nullptr);
    return GLogin;
}

// ---- Logout and the checked values ----

void TLoginSMX::Logout(bool isChangingUser) {
    const bool wasLoggedIn = FLoginState == lsLoggedIn;
    {
        std::lock_guard<std::mutex> lock(FCriticalSection);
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
        info.SetExpiresIn(999);
        info.SetPreferredLanguageId(9);
    }
    if (wasLoggedIn) Notify(this, ntLogout);
}

template <class F>
auto TLoginSMX::Checked(F Read, const char16_t* AText) -> decltype(Read()) {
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
    return Checked([this] { return FLoginInfo->GetHotelNumber(); }, u"Trying to read hotel number while not logged in.");
}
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
    return Checked([this] { return FLoginInfo->GetArea(); }, u"TLoginSMX.GetArea: Trying to read Area while not logged in.");
}
int TLoginSMX::GetLocalGiftTokenHotelId() {
    return Checked([this] { return FLoginInfo->GetLocalGiftTokenHotelId(); },
                   u"Trying to read LocalGiftTokenHotelId while not logged in.");
}

String TLoginSMX::GetCashDeskName() {
    return Checked(
        [this] {
            const int cashDesk = FLoginInfo->GetCashDeskId();
            if (cashDesk < 0) return String();
            TBasicClient* list = TCashBoxFX::Shared()->GetClient();
            list->First();
            if (!list->Locate(VelmoraDef->CashBox()->PK_CashBox(), Variant(cashDesk), TLocateOptions{})) return String();
            return list->FieldByName(VelmoraDef->CashBox()->Name()).GetAsString();
        },
        u"TLoginSMX.GetCashDeskName: Trying to read CashDesk name while not logged in.");
}

bool TLoginSMX::CanUserLoginAtHotel(int AHotelCustomerNumber) {
    if (!FHotelList && FLoginState == lsLoggedIn) {
        FHotelList = std::make_unique<TStringList>();
        FHotelList->SetCommaText(TPersonelDepartmentsXtabFX::GetHotelNumbersFromUserIDNumber(GetUserIDNumber(), GetIsMasterLogin()));
    }
    if (!FHotelList) return false;
    const int hotel = TCustomerFX::SharedHotels()->HotelNumberByCustomerNumber(AHotelCustomerNumber);
    return FHotelList->IndexOf(IntToStr(hotel)) >= 0;
}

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
    const String user = type == utAutoDay    ? THotelSetupTX::Setting(hsReportAutomationUserName2, 0)
                        : type == utAutoNight ? THotelSetupTX::Setting(hsReportAutomationUserName1, 0)
                                              : login->GetUserName();
    return Format(u"%0:s %1:s kl. %2:s", {TVarRec(user), TVarRec(FormatDateTime(DefaultDateFormat(), THotelSetupTX::SystemDateGet())),
                                          TVarRec(FormatDateTime(DefaultTimeFormat(), Time()))});
}

// ---- The login-information rows ----

bool TLoginSMX::CreatePersonnelLogInfo(int apid, int Aspid, const String& AComputerName) {
    if (FLoginState != lsLoggedIn || FLoginInfo->GetUserType() != utOrdinary) return false;
    const int user = GetUserIDNumber();
    const int cashDesk = GetCashDesk();
    OnLogInfoSession([&](TXState* state) {
        TPersonnelLogInfoFX rows(nullptr, state);
        rows.Insert();
        rows.Properties->Setspid(Aspid);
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
bool TLoginSMX::ChangePersonnelLogInfo(int AOldUserIdNumber, int ANewUserIdNumber, int apid, const String& AComputerName) {
    if (FLoginState != lsLoggedIn || FLoginInfo->GetUserType() != utOrdinary) return true;
    OnLogInfoSession([&](TXState* state) {
        TBaseQuery query(nullptr, state);
        TStringList& sql = query.GetSQL();
        sql.Add(u"UPDATE PersonnelLogInfo SET FK_UserIdNumber = " + IntToStr(ANewUserIdNumber));
        sql.Add(u"WHERE pid = " + IntToStr(apid));
        sql.Add(u"AND TerminalName = :TerminalName");
        sql.Add(u"AND FK_UserIdNumber = " + IntToStr(AOldUserIdNumber));
        query.ParamByName(u"TerminalName").SetAsString(AComputerName);
        query.ExecSQL();
    });
    return true;
}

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

// ---- The registry's last login ----

void TLoginSMX::GetLastLoginInfo(String& APassword, String& AUserName, int& APK_Department, int& AHotelNumber) {
    TRegistryStore& reg = Registry();
    const String key = LastLoginKey();
    if (!reg.KeyExists(TRegRoot::CurrentUser, key)) return;
    auto integer = [&](const char16_t* AName) {
        const auto v = reg.ReadValue(TRegRoot::CurrentUser, key, AName);
        return v && v->Kind == TRegValue::TKind::Integer ? static_cast<int>(v->Integer) : -1;
    };
    const auto user = reg.ReadValue(TRegRoot::CurrentUser, key, u"LastUserName");
    AUserName = user && user->Kind == TRegValue::TKind::String ? user->Text : String();
    // Written protected as binary data; a text value is a clear-text password of an earlier version.
    APassword = String();
    if (const auto pw = reg.ReadValue(TRegRoot::CurrentUser, key, u"LastPassword")) {
        std::string plain;
        if (pw->Kind == TRegValue::TKind::Binary && OsDataProtection::Unprotect(pw->Bytes, plain))
            APassword = Utf8ToString(plain);
        else if (pw->Kind == TRegValue::TKind::String)
            APassword = pw->Text;
    }
    APK_Department = integer(u"LastDepartment");
    AHotelNumber = integer(u"LastHotelNumber");
}

void TLoginSMX::SaveLoginInfo(const String& APassword, const String& AUserName, int APK_Department, int AHotelNumber) {
    if (IsMasterUserName(AnsiUpperCase(Trim(AUserName)))) return;
    TRegistryStore& reg = Registry();
    const String key = LastLoginKey();
    if (!reg.CreateKey(TRegRoot::CurrentUser, key)) return;
    reg.WriteString(TRegRoot::CurrentUser, key, u"LastUserName", AUserName);
    // Never in clear text: a password that cannot be protected is not kept.
    TRegValue password;
    password.Kind = TRegValue::TKind::Binary;
    if (OsDataProtection::Protect(StringToUtf8(APassword), password.Bytes))
        reg.WriteValue(TRegRoot::CurrentUser, key, u"LastPassword", password);
    else
        reg.DeleteValue(TRegRoot::CurrentUser, key, u"LastPassword");
    TRegValue number;
    number.Kind = TRegValue::TKind::Integer;
    number.Integer = static_cast<uint32_t>(APK_Department);
    reg.WriteValue(TRegRoot::CurrentUser, key, u"LastDepartment", number);
    number.Integer = static_cast<uint32_t>(AHotelNumber);
    reg.WriteValue(TRegRoot::CurrentUser, key, u"LastHotelNumber", number);
}

// ---- The command line ----

namespace {

bool HasSwitchSign(const String& AParam) { return !AParam.empty() && (AParam[0] == u'/' || AParam[0] == u'-'); }

}  // namespace

bool TLoginSMX::NewLoginParameterFormat() {
    const String first = OsCommandLine::ParamStr(1);
    return Trim(first).empty() || HasSwitchSign(first);
}

bool TLoginSMX::ExtractCommandLineParams(TLoginInfo& LoginInfo) {
    LoginInfo = TLoginInfo();
    if (!NewLoginParameterFormat()) return false;
    String password, user;
    int department = -1, hotel = -1;
    GetLastLoginInfo(password, user, department, hotel);
    LoginInfo.UserPassword = password;
    LoginInfo.UserLogin = AnsiUpperCase(user);
    LoginInfo.DepartmentId = department;
    LoginInfo.HotelNumber = hotel;

    bool result = true;
    const auto& names = LoginParamNames();
    for (int i = 1; i <= OsCommandLine::ParamCount(); ++i) {
        const String param = OsCommandLine::ParamStr(i);
        if (!HasSwitchSign(param)) {
            // "invalid parameter switch": not reported, the parse goes on.
            result = false;
            continue;
        }
        result = true;
        int found = -1;
        for (int n = 0; n < LoginParamCount && found < 0; ++n) {
            const String& name = names[static_cast<size_t>(n)];
            if (param.size() > name.size() && SameText(StringView(param).substr(1, name.size()), name)) found = n;
            else if (param.size() == name.size() + 1 && SameText(StringView(param).substr(1), name)) found = n;
        }
        if (found < 0) continue;   // "not recognized": not reported either
        const size_t start = 1 + names[static_cast<size_t>(found)].size() + 1;
        const String value = param.size() > start ? param.substr(start) : String();
        const String& name = names[static_cast<size_t>(found)];
        if (SameText(name, u"Help")) continue;
        if (SameText(name, u"Nopic")) {
            LoginInfo.NoPicture = true;
            continue;
        }
        if (SameText(name, u"WebUpdate")) {
            LoginInfo.Webupdate = true;
            continue;
        }
        if (value.empty()) continue;
        if (SameText(name, u"User")) LoginInfo.UserLogin = AnsiUpperCase(value);
        else if (SameText(name, u"Password")) LoginInfo.UserPassword = value;
        else if (SameText(name, u"Department")) LoginInfo.DepartmentId = StrToIntDef(value, -1);
        else if (SameText(name, u"Hotel")) LoginInfo.HotelNumber = StrToIntDef(value, -1);
        else if (SameText(name, u"Terminal")) LoginInfo.Terminal = AnsiUpperCase(value);
        else if (SameText(name, u"RunScheduled"))
            LoginInfo.RunScheduled = Trim(value).empty() ? 0 : StrToDateTime(value);
        else if (SameText(name, u"Project")) LoginInfo.ProjectID = StrToIntDef(value, 0);
    }
    return result;
}

String TLoginSMX::BuildParamList(const String& AUser, const String& APassword, int APK_Department, int AHotelNumber,
                                 const String& ATerminal, int AProjectID) {
    const auto& names = LoginParamNames();
    auto param = [&](int AIndex, const String& AValue) { return u"/" + names[static_cast<size_t>(AIndex)] + u":" + AValue; };
    auto index = [&](const char16_t* AName) {
        for (int n = 0; n < LoginParamCount; ++n)
            if (SameText(names[static_cast<size_t>(n)], AName)) return n;
        throw Exception(u"TLoginSMX.BuildParamList: unknown login parameter");
    };
    String list = param(index(u"User"), AUser) + u" " + param(index(u"Password"), APassword) + u" " +
                  param(index(u"Department"), IntToStr(APK_Department)) + u" " +
                  param(index(u"Hotel"), IntToStr(AHotelNumber)) + u" " + param(index(u"Project"), IntToStr(AProjectID));
    if (!ATerminal.empty()) list += u" " + param(index(u"Terminal"), ATerminal);
    return list;
}

// ---- The session observer and the unit ----

namespace LoginSMX {

void TStateObserver::Update(int32_t Msg, TObject* Data) {
    TVelmoraObserver::Update(Msg, Data);
    if (Msg == msgStateConnected) {
        auto* state = dynamic_cast<TXState*>(Data);
        if (!state || state->GetTitle() == PersonnelLogInfoStateName) return;
        TLoginSMX* login = GetLoginSMX();
        // The server process id costs a round trip: asked only when a row is to be written.
        if (!login || login->GetLoginState() != lsLoggedIn || login->GetUserType() != utOrdinary) return;
        const int spid = state->SPID();
        login->CreatePersonnelLogInfo(static_cast<int>(OsCommandLine::CurrentProcessId()), spid, TWin32CL::GetCompName());
    } else if (Msg == msgStatePoolDestroyed) {
        // Only the process's own pool holds the sessions of its rows: the end of another pool (made
        // for a single task) says nothing about them.
        if (Data != GetStateCollection()) return;
        if (TLoginSMX* login = GetLoginSMX())
            login->DeletePersonnelLogInfo(static_cast<int>(OsCommandLine::CurrentProcessId()), TWin32CL::GetCompName());
    }
}

void Initialization() {
    GShutDown = false;
    GLogin = nullptr;
    if (!GObserver) GObserver = new TStateObserver();
    HotelSetupHooks::SetLoggedInUser(&LoggedInUser);
}

void Finalization() {
    HotelSetupHooks::SetLoggedInUser(nullptr);
    TStateObserver* observer = GObserver;
    GObserver = nullptr;
    delete observer;
    GShutDown = true;
    if (GLogin) GLogin->FreeInstance();
}

TStateObserver* StateObserver() { return GObserver; }

}  // namespace LoginSMX
