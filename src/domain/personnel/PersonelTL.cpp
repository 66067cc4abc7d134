// The logged-in user and its Old copy.
#include "domain/personnel/PersonelTL.h"

// Keeps the logged-in user's values and, in an object made with WithOld, the value each property
// had before its last assignment. The constructor makes the Old object with WithOld false, so the
// nesting ends after one level. The setters below hand a pointer to their field to Assign, which
// applies it to Old and to this object alike. Each field trails on its own: after SetHotelId(5)
// and SetHotelId(7) on a fresh object, Old holds hotel 5, while a property assigned once still
// shows its initial value there.
TLoginInfoClass::TLoginInfoClass(bool WithOld) {
    if (WithOld) FOld = std::make_unique<TLoginInfoClass>(false);
}

// Old ends together with its owner, so a pointer taken from GetOld must not be used after that.
TLoginInfoClass::~TLoginInfoClass() { FOld.reset(); }

// The field named here must be the one the matching getter returns, as Assign has no other link
// between the two.
void TLoginInfoClass::SetUserId(int32_t Value) { Assign(&TLoginInfoClass::FUserId, Value); }
void TLoginInfoClass::SetUserLogin(const String& Value) { Assign(&TLoginInfoClass::FUserLogin, Value); }
void TLoginInfoClass::SetUserFirstName(const String& Value) { Assign(&TLoginInfoClass::FUserFirstName, Value); }
void TLoginInfoClass::SetUserLastName(const String& Value) { Assign(&TLoginInfoClass::FUserLastName, Value); }
void TLoginInfoClass::SetUserPassword(const String& Value) { Assign(&TLoginInfoClass::FUserPassword, Value); }
void TLoginInfoClass::SetUserGroup(TUserGroup Value) { Assign(&TLoginInfoClass::FUserGroup, Value); }
void TLoginInfoClass::SetUserType(TUserType Value) { Assign(&TLoginInfoClass::FUserType, Value); }
void TLoginInfoClass::SetDepartmentId(int32_t Value) { Assign(&TLoginInfoClass::FDepartmentId, Value); }
void TLoginInfoClass::SetDepartmentName(const String& Value) { Assign(&TLoginInfoClass::FDepartmentName, Value); }
void TLoginInfoClass::SetHotelId(int32_t Value) { Assign(&TLoginInfoClass::FHotelId, Value); }
void TLoginInfoClass::SetHotelNumber(int32_t Value) { Assign(&TLoginInfoClass::FHotelNumber, Value); }
void TLoginInfoClass::SetHotelName(const String& Value) { Assign(&TLoginInfoClass::FHotelName, Value); }
void TLoginInfoClass::SetExpires(TDateTime Value) { Assign(&TLoginInfoClass::FExpires, Value); }
void TLoginInfoClass::SetExpiresIn(int32_t Value) { Assign(&TLoginInfoClass::FExpiresIn, Value); }
void TLoginInfoClass::SetTerminal(const String& Value) { Assign(&TLoginInfoClass::FTerminal, Value); }
void TLoginInfoClass::SetNoPicture(bool Value) { Assign(&TLoginInfoClass::FNoPicture, Value); }
void TLoginInfoClass::SetWebupdate(bool Value) { Assign(&TLoginInfoClass::FWebupdate, Value); }
void TLoginInfoClass::SetRunScheduled(TDateTime Value) { Assign(&TLoginInfoClass::FRunScheduled, Value); }
void TLoginInfoClass::SetIsMasterLogin(bool Value) { Assign(&TLoginInfoClass::FIsMasterLogin, Value); }
void TLoginInfoClass::SetPreferredLanguageId(int32_t Value) { Assign(&TLoginInfoClass::FPreferredLanguageId, Value); }
void TLoginInfoClass::SetCashDeskId(int32_t Value) { Assign(&TLoginInfoClass::FCashDeskId, Value); }
void TLoginInfoClass::SetArea(TSelectorAreaFunctions Value) { Assign(&TLoginInfoClass::FArea, Value); }
