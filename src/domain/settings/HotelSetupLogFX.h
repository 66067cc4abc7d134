// The change log of the hotel settings: a row of the general user log LogVelmora (when, who, what)
// and a row of HotelSetupLog that ties it to the setting, the hotel and the old value. The editor's
// list of a setting's changes is a selection over both.
#pragma once

#include "domain/tables/BaseHotelSetupLogFX.h"
#include "domain/tables/BaseLogVelmoraFX.h"

class THotelSetupLogFX : public TBaseHotelSetupLogFX {
    VELMORA_CLASS(THotelSetupLogFX, TBaseHotelSetupLogFX)
public:
    explicit THotelSetupLogFX(TComponent* AOwner, TXState* AState = nullptr)
        : TBaseHotelSetupLogFX(AOwner, AState, StaticClass()) {}

    // Inserts the settings log row; nothing for a negative AHotelSetupNumber.
    static void Log(TXState* AState, int AHotelSetupNumber, int ACustomerNumber, int ALogNumber,
                    const String& AKeyValue);
    // The editor's list: every logged change with its time, user code, text, hotel name and setting number.
    void SelectForHotelSearchLog();
};

class TLogVelmoraFX : public TBaseLogVelmoraFX {
    VELMORA_CLASS(TLogVelmoraFX, TBaseLogVelmoraFX)
public:
    explicit TLogVelmoraFX(TComponent* AOwner, TXState* AState = nullptr)
        : TBaseLogVelmoraFX(AOwner, AState, StaticClass()) {}

    // Inserts a log row; its LogNumber.
    static int Log(TXState* AState, TDateTime ADateTime, int AUserIDNumber, const String& AText);
};
