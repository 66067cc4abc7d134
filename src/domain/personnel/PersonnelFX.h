// The function class of table Personel: the master-login decision.
#pragma once

#include "domain/personnel/PersonelTL.h"
#include "domain/tables/BasePersonelFX.h"

class TPersonnelFX : public TBasePersonelFX {
    VELMORA_CLASS(TPersonnelFX, TBasePersonelFX)
public:
    explicit TPersonnelFX(TComponent* AOwner, TXState* AState = nullptr) : TBasePersonelFX(AOwner, AState, StaticClass()) {}

    // How far AUserName and APassword match the installation's master credential (letter case
    // ignored): both, the name only, or not at all (a matching password under another name is no
    // match). An unset credential matches nothing. Neither value is written anywhere.
    static TMasterLoginState MasterLoginCheck(const String& AUserName, const String& APassword);
    static bool IsMasterLogin(const String& AUserName, const String& APassword);
};
