// Puts the login service in the logged-in state of one user, as a login would leave it, for the tests
// of the service and of the units that read who is logged in.
#pragma once

#include "domain/personnel/LoginSMX.h"
#include "domain/personnel/PersonelTL.h"
#include "domain/personnel/PersonnelFX.h"

class TLoginSMXTestAccess {
public:
    static void LogIn(int AUserId, TUserType AType, int ACashDesk = 3) {
        TLoginSMX* login = GetLoginSMX();
        login->FLoginInfo->SetUserId(AUserId);
        login->FLoginInfo->SetUserType(AType);
        login->FLoginInfo->SetCashDeskId(ACashDesk);
        login->FLoginInfo->SetUserLogin(u"ANNA");
        login->FLoginState = lsLoggedIn;
    }
    static TLoginInfoClass& Info() { return *GetLoginSMX()->FLoginInfo; }
    // Forgets the login list and the user's hotels, as a service made anew would have none.
    static void Forget() {
        TLoginSMX* login = GetLoginSMX();
        login->FPersonnel.reset();
        login->FHotelList.reset();
        login->FUserRowFound = false;
    }
};
