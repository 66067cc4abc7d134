// The central-office settings.
#include "domain/customers/CentralOfficeSMX.h"

#include "catalog/VelmoraFX.h"
#include "domain/customers/CustomerFX.h"
#include "domain/settings/HotelSetupTX.h"

// Settings are read through THotelSetupTX on each call and nothing is kept here. The yes/no
// settings pass the customer number on, while the office type is checked for range and then
// decides whether HotelNumberLocal searches the shared hotels list at all.
bool TCentralOfficeSMX::BookkeepingPerHotel(int ACustomerNumber) {
    return THotelSetupTX::SettingBool(hsBookkeepingPerHotel, ACustomerNumber);
}

bool TCentralOfficeSMX::CentralBookingRefreshPlansOnActivate(int ACustomerNumber) {
    return THotelSetupTX::SettingBool(hsCentralBookingRefreshPlansOnActivate, ACustomerNumber);
}

bool TCentralOfficeSMX::CentralOfficeSeperateResSeries(int ACustomerNumber) {
    return THotelSetupTX::SettingBool(hsCentralOfficeSeperateResSeries, ACustomerNumber);
}

TCentralOfficeType TCentralOfficeSMX::CentralBookingType() {
    const int Stored = THotelSetupTX::SettingInt(hsCentralBookingType, 0);
    // The check must come before the cast, so that callers comparing with cotMPMS meet only known
    // types.
    if (Stored < cotNone || Stored > cotMPMS) return cotNone;
    return static_cast<TCentralOfficeType>(Stored);
}

bool TCentralOfficeSMX::ExportOnVarnex(int ACustomerNumber) {
    return THotelSetupTX::SettingBool(hsExportOnVarnex, ACustomerNumber);
}

int TCentralOfficeSMX::HotelNumberLocal() {
    if (CentralBookingType() != cotMPMS) return 0;
    const auto* C = VelmoraDef->Customer();
    const Variant Hotel =
        TCustomerFX::SharedHotels()->GetClient()->Lookup(C->LocalHotel(), Variant(true), C->HotelNumber());
    // Lookup answers with a clear Variant when no row matches.
    return VarIsClear(Hotel) ? 0 : Hotel.AsInteger();
}
