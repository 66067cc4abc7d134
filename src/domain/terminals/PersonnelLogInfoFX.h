// The login-information rows: one row of PersonnelLogInfo per database session of a logged-in user
// (program process, computer, server process, user and cash box). The login service writes, moves and
// deletes them through this class.
#pragma once

#include "domain/tables/BasePersonnelLogInfoFX.h"

class TPersonnelLogInfoFX : public TBasePersonnelLogInfoFX {
    VELMORA_CLASS(TPersonnelLogInfoFX, TBasePersonnelLogInfoFX)
public:
    explicit TPersonnelLogInfoFX(TComponent* AOwner, TXState* AState = nullptr)
        : TBasePersonnelLogInfoFX(AOwner, AState, StaticClass()) {}

    // Deletes every row of the table through AXState; database errors pass on.
    static void DeleteAll(TXState* AXState);
};
