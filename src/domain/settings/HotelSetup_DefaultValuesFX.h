// The copy of the settings catalogue's defaults in table HotelSetup_DefaultValues, which other
// programs of the suite read: one row per setting but the first, by ordinal.
#pragma once

#include "domain/tables/BaseHotelSetup_DefaultValuesFX.h"

class THotelSetup_DefaultValuesFX : public TBaseHotelSetup_DefaultValuesFX {
    VELMORA_CLASS(THotelSetup_DefaultValuesFX, TBaseHotelSetup_DefaultValuesFX)
public:
    // Named "HotelSetup_DefaultValues".
    explicit THotelSetup_DefaultValuesFX(TComponent* AOwner, TXState* AState = nullptr);

    // Rewrites the table whole, in a transaction of its own, when it differs from the catalogue in
    // any row's number, key or default; leaves it untouched otherwise.
    static void StoreDefaultValues();
};
