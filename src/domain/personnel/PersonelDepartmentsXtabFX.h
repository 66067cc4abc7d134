// The links of users to the departments they may work in (table PersonelDepartmentsXtab): which
// departments and which hotels a user has.
#pragma once

#include "domain/tables/BasePersonelDepartmentsXtabFX.h"

class TSQLConnection;

class TPersonelDepartmentsXtabFX : public TBasePersonelDepartmentsXtabFX {
    VELMORA_CLASS(TPersonelDepartmentsXtabFX, TBasePersonelDepartmentsXtabFX)
public:
    explicit TPersonelDepartmentsXtabFX(TComponent* AOwner, TXState* AState = nullptr);

    // The department numbers of the user's active departments, concatenated; True when there was one.
    static bool GetDepartmentNumbers(int AUserIDNumber, String& DepartmentNumbers);
    // On ASQLConnection when given; the department only counts when above 0.
    static bool Exists(TSQLConnection* ASQLConnection, int AUserIDNumber, int APK_Department);
    // The user's hotel numbers, comma-separated (every user's with IsSorvantaMaster); empty when none.
    static String GetHotelNumbersFromUserIDNumber(int AUserIDNumber, bool IsSorvantaMaster);
    static bool DepartmentBelongsToUser(int APK_DepartmentNumber, int APK_UserIDNumber);
};
