// The per-hotel values of the hotel settings: table HotelSetupValue holds a hotel's own value of a
// setting, table HotelSetupValueXTab links it to the setting's HotelSetup row and the hotel's
// customer number. The editor's list of the hotels' values is a selection over both.
#pragma once

#include "domain/tables/BaseHotelSetupValueFX.h"
#include "domain/tables/BaseHotelSetupValueXTabFX.h"

#include <memory>

class THotelSetupValueFX : public TBaseHotelSetupValueFX {
    VELMORA_CLASS(THotelSetupValueFX, TBaseHotelSetupValueFX)
public:
    explicit THotelSetupValueFX(TComponent* AOwner, TXState* AState = nullptr)
        : TBaseHotelSetupValueFX(AOwner, AState, StaticClass()) {}

    // The value of setting row AHotelSetupNumber: the global KeyValue for a customer number of 0 or
    // less, else that hotel's own value. False (and Value untouched) when there is none.
    static bool GetValue(TXState* AState, int AHotelSetupNumber, int ACustomerNumber, String& Value);
    // The number of the hotel's own value row; False when the hotel has none.
    static bool GetValueNumber(TXState* AState, int AHotelSetupNumber, int ACustomerNumber, int& ValueNumber);
    // Inserts a value row; its number.
    static int AppendValue(TXState* AState, const String& AKeyValue);
    // Changes the value of row AValueNumber; True when the server changed a row.
    static bool EditValue(TXState* AState, int AValueNumber, const String& AKeyValue);

private:
    // A temporary value query of AState opened on "/*THotelSetupValueFX.<AMethod>*/" + ASelect.
    static std::unique_ptr<THotelSetupValueFX> OpenSelect(TXState* AState, const char16_t* AMethod,
                                                          const String& ASelect);
};

class THotelSetupValueXTabFX : public TBaseHotelSetupValueXTabFX {
    VELMORA_CLASS(THotelSetupValueXTabFX, TBaseHotelSetupValueXTabFX)
public:
    explicit THotelSetupValueXTabFX(TComponent* AOwner, TXState* AState = nullptr)
        : TBaseHotelSetupValueXTabFX(AOwner, AState, StaticClass()) {}

    // Links value row AValueNumber to setting row AHotelSetupNumber for the hotel ACustomerNumber.
    static void AppendValue(TXState* AState, int AHotelSetupNumber, int ACustomerNumber, int AValueNumber);
    // The editor's list: every hotel's own value with the hotel's name and the setting's number,
    // ordered by hotel number.
    void SelectForHotelSearchDetail();
};
