// The selector's program areas. An area's ordinal is the area-function number of the access rows in
// the database, so the order is binding.
#pragma once

#include <cstdint>

enum TSelectorAreaFunctions : std::uint8_t {
    afExecBooking,
    afExecCashier,
    afExecMarketing,
    afExecManagement,
    afExecHotelSetUp,
    afExecReports,
    afExecNightAudit,
    afExecNewVersion,
    afExecDummy,  // the area under which the system logs in its own users
};
