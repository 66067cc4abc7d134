// Reservation types: states and kinds of a reservation.
#pragma once

#include "platform/rtl/Set.h"

enum TReservationStatus {
    rsConfirmed, rsProvisional, rsGuaranteed, rsWaitinglist, rsTentative, rsInhouse, rsOutOfHouse, rsCancelled,
    rsNoShow
};
using TReservationStatusSet = TSet<TReservationStatus, rsNoShow + 1>;

enum TReservationType { rtSingle, rtGroup, rtWalkIn, rtConference, rtMeeting, rtDayRoom, rtOther1, rtOther2, rtNone };
using TReservationTypeSet = TSet<TReservationType, rtNone + 1>;
