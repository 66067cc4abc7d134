// The process-wide login service: it checks and logs users in (by name and password, from the command
// line, by login card or as one of the system's own users), keeps who is logged in (user, department,
// hotel, terminal) with his rights, password changes and cash box, the last login of a terminal kept in
// the registry, the login parameters of a program's command line, and the login-information rows that
// record which user works on which database session. Its session observer writes a row for every named
// session the pool connects while an ordinary user is logged in and deletes this process's rows when
// the pool goes. No password, typed or stored, goes into a log entry, a notification or an exception
// text.
//
// The service is one object per process, reached through GetLoginSMX; callers never make or free it.
// Implemented in LoginSMX.cpp (the service, logging in, the logged-in values and the login-information
// rows), LoginSMXLastLogin.cpp (the registry's last login) and LoginSMXCommandLine.cpp (the command
// line's login parameters).
#pragma once

#include "domain/personnel/PersonelTL.h"
#include "foundation/SystemTL.h"
#include "foundation/VelmoraBroadcaster.h"
#include "platform/rtl/Component.h"
#include "platform/rtl/StringList.h"

#include <memory>
#include <mutex>

class TBasicClient;
class TPersonnelFX;
class TXState;

class TLoginSMX : public TComponent {
    VELMORA_CLASS(TLoginSMX, TComponent)
public:
    // The service: the one that exists, else a new one set up logged out. AOwner is not used.
    static TLoginSMX* NewInstance(TComponent* AOwner = nullptr);
    // Frees the service; refused (Exception) until the unit's shut-down has run.
    void FreeInstance();

    // ---- logging in ----
    // Checks a user name and password for the department and hotel (AHotelNumber -1: any hotel of
    // the department) and the user's right to start AModule, without logging in. The master user
    // name needs the master password; under afExecDummy (the system's own users) the user's own
    // password serves too. Letter case is ignored in names and passwords. A database error gives
    // erUnspecifiedError.
    TLoginError CanLogin(TSelectorAreaFunctions AModule, const String& AUserName, const String& APassword,
                         int APK_Department, int AHotelNumber);
    // Checks as CanLogin and, on erNone, logs the user in (a user logged in before is replaced and
    // his login-information rows move to the new user), saves the login in the registry and announces
    // ntLogin or ntUserChange. Any other answer announces ntLoginFailed and changes nothing. With
    // ConfirmLogin the check runs but the login is always refused.
    TLoginError Login(TSelectorAreaFunctions AModule, const String& AUserName, const String& APassword,
                      int APK_Department, int AHotelNumber, int AProjectID, bool ConfirmLogin);
    // Logs in with the command line's login parameters over the registry's last login; a program
    // started without parameters only confirms (never logs in). erUnspecifiedError when the command
    // line is not in the switch format.
    TLoginError LoginViaParams(TSelectorAreaFunctions AModule);
    // Logs in the holder of a login card, in the department and hotel of the user logged in now
    // (nobody: of the registry's last login).
    TLoginError LoginViaCard(TSelectorAreaFunctions AModule, const String& ALoginCardCode);
    // Logs in the first active user of that type (never an ordinary one) in the hotel's default
    // auto-charge department; erUnspecifiedError when there is no such user.
    TLoginError SystemLogin(TUserType AUserType, int AHotelNumber);

    // The logged-in user's level for the function of the selector area; alNoAccess while nobody is
    // logged in.
    TAccessLevel HasAccess(TSelectorAreaFunctions AArea, int AFunction);
    // The login name of the one user of the department whose password is APassword (letter case
    // ignored); empty when none or several have it. AModule is not used.
    String GetUserNameFromPassword(TSelectorAreaFunctions AModule, const String& AUserIDCode, const String& APassword,
                                   int APK_Department, int AHotelNumber);
    // Changes the logged-in user's password (raises while nobody is logged in) and records its new
    // expiry.
    bool ChangePassword(TXState* AState, const String& ANewPassword);
    // Changes the password of the user on AState and dates it the system date. False, and nothing
    // written, for a password shorter than the hotel's minimum or longer than the column holds, or an
    // unknown user; database errors pass.
    static bool ChangePassword(TXState* AState, int AUserIdNumber, const String& ANewPassword);

    // The cash box of the user on the terminal: the terminal's own when it has one in use, else the
    // user's one cash box in the logged-in department; -1 without one or without the fiscal printer.
    int GetCashBox(int AUserIdNumber, const String& ATerminal);
    // The cash-box rows GetCashBox read (it runs first when it never ran); none without them.
    TBasicClient* GetCashBoxCD();
    // The selector area of a program part, the night-audit stub being the night audit.
    static TSelectorAreaFunctions ProgramPartToSelectorArea(TProgramPart AModule);

    // Clears the logged-in values under the lock. With isChangingUser the state stays lsLoggedIn (a
    // user change follows), else lsNotLoggedIn; a service that was logged in announces ntLogout.
    void Logout(bool isChangingUser);

    TLoginState GetLoginState() const { return FLoginState; }
    // The checked properties raise Exception while nobody is logged in.
    int GetUserIDNumber();
    String GetUserName();
    int GetCashDesk();
    String GetPassword();
    TUserGroup GetUserGroup();
    TUserType GetUserType();
    String GetFirstname();
    String GetLastname();
    String GetFullName();
    String GetDepartmentName();
    int GetPK_Department();
    int GetHotelNumber();
    int GetHotelCustomerNumber();
    String GetHotelName();
    TDateTime GetExpires();
    int GetExpiresIn();
    int GetPreferredLanguageID();
    TSelectorAreaFunctions GetArea();
    int GetLocalGiftTokenHotelId();
    String GetTerminal() const { return FLoginInfo->GetTerminal(); }
    bool GetNoPicture() const { return FLoginInfo->GetNoPicture(); }
    bool GetWebUpdate() const { return FLoginInfo->GetWebupdate(); }
    bool GetIsMasterLogin() const { return FLoginInfo->GetIsMasterLogin(); }
    bool GetIsSorvantaLogin() const { return FLoginState == lsLoggedIn && FLoginInfo->GetIsMasterLogin(); }

    // The logged-in department's one-character number; empty when the shared list lacks it.
    String GetDepartmentNumber();
    // The login switches of the department set for login: the department's own flag, or the hotel's
    // global setting when the department cannot be read.
    bool GetUseQuickLogin();
    bool GetUseQuickUserChange();
    bool GetUseForceOperatorUponFunctions();
    bool GetUseOneClickPosting();
    // The logged-in user's time-registration flag; False for a master login or before the login list
    // was read.
    bool GetEnableTimeRegistration();

    // The name of the logged-in cash box in the shared cash-box list; empty when it has none or the
    // list does not hold it.
    String GetCashDeskName();
    // Whether the logged-in user may work in the hotel of that customer number. The user's hotels are
    // read once, at the first call while somebody is logged in, and kept for the service's life.
    bool CanUserLoginAtHotel(int AHotelCustomerNumber);
    int GetLoggedInProjectColor() const { return FLoggedInProjectColor; }
    void SetLoggedInProjectColor(int Value) { FLoggedInProjectColor = Value; }
    int GetLoggedInProjectNumberPK() const { return FLoggedProjectNumberPK; }
    // Also takes the project's colour from the shared project list when it holds the project.
    void SetLoggedInProjectNumberPK(int Value);
    // "<user> <system date> kl. <time>": the report automation's configured name for its users.
    static String GetSystemInfoText();

    void UpdateCashDeskId(int ACashDeskId) { FLoginInfo->SetCashDeskId(ACashDeskId); }
    void SetDepartmentIDForLogin(int aDepartmentID) { FDepartmentIDForLogin = aDepartmentID; }
    int GetDepartmentIDForLogin() const { return FDepartmentIDForLogin; }

    // The login-information rows of table PersonnelLogInfo, written on the reserved session
    // "PersonnelLogInfo_SaveToDb" (committed on success, rolled back and passed on on failure).
    // A row for server process Aspid of process apid on computer AComputerName; False, and nothing
    // written, unless an ordinary user is logged in.
    bool CreatePersonnelLogInfo(int apid, int Aspid, const String& AComputerName);
    // Moves the process's rows from the old user to the new one; nothing unless an ordinary user is
    // logged in.
    bool ChangePersonnelLogInfo(int AOldUserIdNumber, int ANewUserIdNumber, int apid, const String& AComputerName);
    // Deletes the process's rows.
    bool DeletePersonnelLogInfo(int apid, const String& AComputerName);

    // The last login of this terminal, kept in the registry per database. The outputs keep their
    // values when nothing was saved; a value that cannot be read gives -1 or the empty text.
    static void GetLastLoginInfo(String& APassword, String& AUserName, int& APK_Department, int& AHotelNumber);
    // Saves a login; never the master login. The password is kept protected for the current user.
    static void SaveLoginInfo(const String& APassword, const String& AUserName, int APK_Department, int AHotelNumber);

    // Whether the command line uses the switch format: no first parameter, or one that begins with
    // "/" or "-".
    static bool NewLoginParameterFormat();
    // Reads the login parameters of the command line over the registry's last login. False when the
    // command line is not in the switch format or its last parameter examined has no switch sign.
    static bool ExtractCommandLineParams(TLoginInfo& LoginInfo);
    // The command line that another program of the suite reads with ExtractCommandLineParams. The
    // values are not quoted: a value with a blank splits into two parameters.
    static String BuildParamList(const String& AUser, const String& APassword, int APK_Department, int AHotelNumber,
                                 const String& ATerminal, int AProjectID);

private:
    TLoginSMX();
    ~TLoginSMX() override;
    friend class TLoginSMXTestAccess;

    // The login list (every active user with each of his departments), read once at first use.
    TPersonnelFX* LoginList();
    TLoginError CheckMasterOrSystemLogin(TSelectorAreaFunctions AModule, const String& AUserName,
                                         const String& APassword, int APK_Department, int AHotelNumber);
    TLoginError CheckUserLogin(TSelectorAreaFunctions AModule, const String& AUserName, const String& APassword,
                               int APK_Department);
    // Fills the login information from the login list's current row and the arguments.
    void FillLoginInfo(TSelectorAreaFunctions AModule, const String& AUserName, const String& APassword,
                       int APK_Department, int AHotelNumber, int AProjectID);
    // Whether the password of the login list's current row has expired; with Record the expiry goes
    // into the login information. Never for a master login.
    bool PasswordExpired(bool Record);
    // The login list keeps the rows it read: a changed password goes into them, so that the user logs
    // in with it and its new date counts for the expiry.
    void RememberPassword(int AUserIdNumber, const String& ANewPassword, TDateTime ADateOfPassword);
    // Moves the login list to the logged-in user's row (user and department); False when nobody is
    // logged in or the list lacks the row.
    bool ToLoggedInRow();

    // Reads a value of the login information under the lock; raises AText when nobody is logged in.
    template <class F> auto Checked(F Read, const char16_t* AText) -> decltype(Read());

    TLoginState FLoginState = lsNotLoggedIn;
    std::unique_ptr<TLoginInfoClass> FLoginInfo;
    std::mutex FCriticalSection;
    int FDepartmentIDForLogin = -1;
    int FLoggedInProjectColor = 0;
    int FLoggedProjectNumberPK = 0;
    std::unique_ptr<TStringList> FHotelList;
    std::unique_ptr<TPersonnelFX> FPersonnel;
    // Whether the login list's current row is the user CanLogin checked last: a master login may have
    // no row of its own.
    bool FUserRowFound = false;
};

// The service; made on first call, none after the unit's shut-down.
TLoginSMX* GetLoginSMX();

namespace LoginSMX {

// The service's session observer: records a login-information row for each named session the pool
// connects (message 41) and deletes this process's rows when the pool is destroyed (message 42).
class TStateObserver : public TVelmoraObserver {
    VELMORA_CLASS(TStateObserver, TVelmoraObserver)
public:
    void Update(int32_t Msg, TObject* Data) override;
};

// The name of the reserved session of the login-information rows.
inline constexpr const char16_t* PersonnelLogInfoStateName = u"PersonnelLogInfo_SaveToDb";

// Creates the session observer; no service yet.
void Initialization();
// Frees the observer and the service.
void Finalization();
TStateObserver* StateObserver();

}  // namespace LoginSMX
