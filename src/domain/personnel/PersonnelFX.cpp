// The personnel functions.
#include "domain/personnel/PersonnelFX.h"

#include "domain/personnel/PersonelKL.h"

TMasterLoginState TPersonnelFX::MasterLoginCheck(const String& AUserName, const String& APassword) {
    if (!IsMasterUserName(AUserName)) return mlsNoMatch;
    return IsMasterPassword(APassword) ? mlsFullMatch : mlsUserNameMatch;
}

bool TPersonnelFX::IsMasterLogin(const String& AUserName, const String& APassword) {
    return MasterLoginCheck(AUserName, APassword) == mlsFullMatch;
}
