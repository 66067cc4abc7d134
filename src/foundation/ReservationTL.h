// Reservation types: states and kinds of a reservation.
#pragma once

#include "platform/rtl/EnumSet.h"

// Numbers reservation states and kinds from 0 to 8 each; the last enumerator bounds its set type,
// so one added after it must become the new bound.
enum TReservationStatus {
    rsConfirmed,
    rsProvisional,
    rsGuaranteed,
    rsWaitinglist,
    rsTentative,
    rsInhouse,
    rsOutOfHouse,
    rsCancelled,
    rsNoShow
};
using TReservationStatusSet = TEnumSet<TReservationStatus, rsNoShow>;

enum TReservationType { rtSingle, rtGroup, rtWalkIn, rtConference, rtMeeting, rtDayRoom, rtOther1, rtOther2, rtNone };
using TReservationTypeSet = TEnumSet<TReservationType, rtNone>;
