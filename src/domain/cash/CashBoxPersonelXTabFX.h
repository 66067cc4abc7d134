// The users allowed on a cash box (table CashBoxPersonelXTab).
#pragma once

#include "domain/tables/BaseCashBoxPersonelXTabFX.h"

class TCashBoxPersonelXTabFX : public TBaseCashBoxPersonelXTabFX {
    VELMORA_CLASS(TCashBoxPersonelXTabFX, TBaseCashBoxPersonelXTabFX)
public:
    explicit TCashBoxPersonelXTabFX(TComponent* AOwner, TXState* AState = nullptr);

    // The users' cash boxes with the cash box's name and amount. The statement takes the user
    // (parameter FK_Personel) and the department of the cash box (parameter FK_Department), which
    // the caller sets before opening.
    void SelectWithCashboxInfo();
    // Deletes the cash-box rights of the user on AXState; nothing for a number of 0 or less. Always True.
    static bool DeleteForPersonel(TXState* AXState, int AUserIdNumber);
};
