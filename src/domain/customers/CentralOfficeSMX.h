// The central-office settings: whether the installation serves one hotel or, as a multi-property
// system, several hotels from a central office (the central-office type), how that office works, and
// which hotel is the local one.
#pragma once

#include "foundation/SystemTL.h"
#include "platform/rtl/Object.h"

class TCentralOfficeSMX : public TObject {
    VELMORA_CLASS(TCentralOfficeSMX, TObject)
public:
    TCentralOfficeSMX() = delete;

    static bool BookkeepingPerHotel(int ACustomerNumber);
    static bool CentralBookingRefreshPlansOnActivate(int ACustomerNumber);
    static bool CentralOfficeSeperateResSeries(int ACustomerNumber);
    // The stored type, read on every call; a number outside the types reads as cotNone, one hotel.
    static TCentralOfficeType CentralBookingType();
    static bool ExportOnVarnex(int ACustomerNumber);
    // The hotel number of the hotel marked local in multi-property mode; 0 otherwise or when no hotel
    // is marked.
    static int HotelNumberLocal();
};
