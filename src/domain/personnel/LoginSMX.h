// The process-wide login service: who is logged in (user, department, hotel, terminal), the last login
// of a terminal kept in the registry, the login parameters of a program's command line, and the
// login-information rows that record which user works on which database session. Its session observer
// writes a row for every named session the pool connects while an ordinary user is logged in and
// deletes this process's rows when the pool goes.
//
// The service is one object per process, reached through GetLoginSMX; callers never make or free it.
#pragma once

#include "domain/personnel/PersonelTL.h"
#include "foundation/VelmoraBroadcaster.h"
#include "platform/rtl/Component.h"
#include "platform/rtl/StringList.h"

#include <memory>
#include <mutex>

class TXState;

class TLoginSMX : public TComponent {
    VELMORA_CLASS(TLoginSMX, TComponent)
public:
    // The service: the one that exists, else a new one set up logged out. AOwner is not used.
    static TLoginSMX* NewInstance(TComponent* AOwner = nullptr);
    // Frees the service; refused (Exception) until the unit's shut-down has run.
    void FreeInstance();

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

    // Reads a value of the login information under the lock; raises AText when nobody is logged in.
    template <class F>
    auto Checked(F Read, const char16_t* AText) -> decltype(Read());

    TLoginState FLoginState = lsNotLoggedIn;
    std::unique_ptr<TLoginInfoClass> FLoginInfo;
    std::mutex FCriticalSection;
    int FDepartmentIDForLogin = -1;
    int FLoggedInProjectColor = 0;
    int FLoggedProjectNumberPK = 0;
    std::unique_ptr<TStringList> FHotelList;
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
