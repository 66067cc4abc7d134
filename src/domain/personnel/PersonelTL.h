// The vocabulary of logins: the login state and errors, user groups and types (their ordinals are
// stored in table Personel, so the order is binding), the outcome of the master-login check, the
// values of one login as the command line and the registry give them (TLoginInfo), and the logged-in
// user with the values each property had before its last change (TLoginInfoClass).
#pragma once

#include "domain/personnel/PersonelAccessTL.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/EnumSet.h"
#include "platform/rtl/Object.h"
#include "platform/rtl/String.h"

#include <cstdint>
#include <memory>

enum TLoginState : std::uint8_t { lsNotLoggedIn, lsLoggedIn };
enum TLoginError : std::uint8_t {
    erNone,
    erInvalidLogin,
    erNoAccess,
    erPasswordExpired,
    erUnspecifiedError,
    erMasterPasswordRequired,
};
// Column UserGroup.
enum TUserGroup : std::uint8_t { ugNone, ugSorvanta, ugSupervisor, ugPowerUser, ugUser };
// Column UserTypeNumber. utOrdinary is the staff member (only such users get login-information rows);
// utSystem with ugSorvanta is given to a master login; utAutoDay and utAutoNight are the report
// automation's users; utHotel's interface settings serve as a hotel's default.
enum TUserType : std::uint8_t {
    utNotDefined,
    utOrdinary,
    utSystem,
    utAutoDay,
    utAutoNight,
    utVelmoraOnline,
    utQuorna,
    utHotel,
    utChannelBooking,
};
enum TMasterLoginState : std::uint8_t { mlsNoMatch, mlsUserNameMatch, mlsFullMatch };

// A set of user types: 16 bits, bit n for the type of ordinal n.
using TPersonelTypeSet = TEnumSet<TUserType, utChannelBooking>;
static_assert(sizeof(TPersonelTypeSet) == 2);

// The values of one login read from the command line and the registry.
struct TLoginInfo {
    int32_t UserID = 0;
    String UserLogin;
    String UserFirstName;
    String UserLastName;
    String UserPassword;
    int32_t DepartmentId = 0;
    int32_t HotelNumber = 0;
    int32_t ProjectID = 0;
    String Terminal;
    bool NoPicture = false;
    bool Webupdate = false;
    TDateTime RunScheduled = 0;
};

// The logged-in user, department, hotel and terminal. Made with WithOld, it owns an Old object of the
// same class that every setter gives the property's current value before storing the new one (no
// comparison: assigning the same value again overwrites Old's copy). ProjectID and
// LocalGiftTokenHotelId are plain fields that never touch Old. A fresh object holds zero, empty and
// False values.
class TLoginInfoClass : public TObject {
    VELMORA_CLASS(TLoginInfoClass, TObject)
public:
    explicit TLoginInfoClass(bool WithOld);
    ~TLoginInfoClass() override;
    TLoginInfoClass(const TLoginInfoClass&) = delete;
    TLoginInfoClass& operator=(const TLoginInfoClass&) = delete;

    // None unless made with WithOld; the Old object itself has none.
    TLoginInfoClass* GetOld() const { return FOld.get(); }

    int32_t GetUserId() const { return FUserId; }
    void SetUserId(int32_t Value);
    const String& GetUserLogin() const { return FUserLogin; }
    void SetUserLogin(const String& Value);
    const String& GetUserFirstName() const { return FUserFirstName; }
    void SetUserFirstName(const String& Value);
    const String& GetUserLastName() const { return FUserLastName; }
    void SetUserLastName(const String& Value);
    const String& GetUserPassword() const { return FUserPassword; }
    void SetUserPassword(const String& Value);
    TUserGroup GetUserGroup() const { return FUserGroup; }
    void SetUserGroup(TUserGroup Value);
    TUserType GetUserType() const { return FUserType; }
    void SetUserType(TUserType Value);
    int32_t GetDepartmentId() const { return FDepartmentId; }
    void SetDepartmentId(int32_t Value);
    const String& GetDepartmentName() const { return FDepartmentName; }
    void SetDepartmentName(const String& Value);
    // The hotel's customer number.
    int32_t GetHotelId() const { return FHotelId; }
    void SetHotelId(int32_t Value);
    int32_t GetHotelNumber() const { return FHotelNumber; }
    void SetHotelNumber(int32_t Value);
    const String& GetHotelName() const { return FHotelName; }
    void SetHotelName(const String& Value);
    TDateTime GetExpires() const { return FExpires; }
    void SetExpires(TDateTime Value);
    // Days.
    int32_t GetExpiresIn() const { return FExpiresIn; }
    void SetExpiresIn(int32_t Value);
    const String& GetTerminal() const { return FTerminal; }
    void SetTerminal(const String& Value);
    bool GetNoPicture() const { return FNoPicture; }
    void SetNoPicture(bool Value);
    bool GetWebupdate() const { return FWebupdate; }
    void SetWebupdate(bool Value);
    TDateTime GetRunScheduled() const { return FRunScheduled; }
    void SetRunScheduled(TDateTime Value);
    bool GetIsMasterLogin() const { return FIsMasterLogin; }
    void SetIsMasterLogin(bool Value);
    int32_t GetPreferredLanguageId() const { return FPreferredLanguageId; }
    void SetPreferredLanguageId(int32_t Value);
    int32_t GetCashDeskId() const { return FCashDeskId; }
    void SetCashDeskId(int32_t Value);
    TSelectorAreaFunctions GetArea() const { return FArea; }
    void SetArea(TSelectorAreaFunctions Value);
    int32_t GetProjectID() const { return FProjectID; }
    void SetProjectID(int32_t Value) { FProjectID = Value; }
    int32_t GetLocalGiftTokenHotelId() const { return FLocalGiftTokenHotelId; }
    void SetLocalGiftTokenHotelId(int32_t Value) { FLocalGiftTokenHotelId = Value; }

private:
    // The setters' rule: the current value into Old's field (not through Old's setter), then the new one.
    template <class T, class V> void Assign(T TLoginInfoClass::*Field, const V& Value) {
        if (FOld) (*FOld).*Field = this->*Field;
        this->*Field = Value;
    }

    std::unique_ptr<TLoginInfoClass> FOld;
    int32_t FUserId = 0;
    String FUserLogin;
    String FUserFirstName;
    String FUserLastName;
    String FUserPassword;
    TUserGroup FUserGroup = ugNone;
    TUserType FUserType = utNotDefined;
    int32_t FDepartmentId = 0;
    String FDepartmentName;
    int32_t FHotelId = 0;
    int32_t FHotelNumber = 0;
    String FHotelName;
    TDateTime FExpires = 0;
    int32_t FExpiresIn = 0;
    String FTerminal;
    bool FNoPicture = false;
    bool FWebupdate = false;
    TDateTime FRunScheduled = 0;
    bool FIsMasterLogin = false;
    int32_t FPreferredLanguageId = 0;
    int32_t FCashDeskId = 0;
    TSelectorAreaFunctions FArea = afExecBooking;
    int32_t FProjectID = 0;
    int32_t FLocalGiftTokenHotelId = 0;
};
