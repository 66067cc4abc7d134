// The two links of the settings units to modules built above them. The settings store reports a
// caught failure silently through the crash-report hook; the settings master records the logged-in
// user with every logged change. Each higher module sets its hook at start-up and clears it at
// shut-down; while a hook is unset the settings units fall back as described below.
#pragma once

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/String.h"

namespace HotelSetupHooks {

// Reports AExcp without any dialog, with AExtraLogging as the extra text of the report.
using TSilentReport = void (*)(const Exception& AExcp, const String& AExtraLogging);
// The number of the user logged in to the process, 0 or less when nobody is.
using TLoggedInUser = int (*)();

// None clears the hook.
void SetSilentReport(TSilentReport AReport);
void SetLoggedInUser(TLoggedInUser AUser);

// Through the hook; unset, one line "<extra text>: <class of AExcp>: <message>" in the daily log.
// Never raises.
void InvokeSilently(const Exception& AExcp, const String& AExtraLogging);
// Through the hook; unset, 0: nobody is logged in, so logged writes are refused.
int LoggedInUserIDNumber();

}  // namespace HotelSetupHooks
