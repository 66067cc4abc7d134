// The hooks of the settings units and their fallbacks.
#include "domain/settings/HotelSetupHooks.h"

#include "foundation/FileLog.h"

namespace {

HotelSetupHooks::TSilentReport GSilentReport = nullptr;
HotelSetupHooks::TLoggedInUser GLoggedInUser = nullptr;

}  // namespace

void HotelSetupHooks::SetSilentReport(TSilentReport AReport) { GSilentReport = AReport; }

void HotelSetupHooks::SetLoggedInUser(TLoggedInUser AUser) { GLoggedInUser = AUser; }

void HotelSetupHooks::InvokeSilently(const Exception& AExcp, const String& AExtraLogging) {
    try {
        if (GSilentReport) {
            GSilentReport(AExcp, AExtraLogging);
            return;
        }
        WriteLog(AExtraLogging + u": " + AExcp.ClassName() + u": " + AExcp.Message());
    } catch (...) {
        // A report that fails is dropped: the caller goes on with its work.
    }
}

int HotelSetupHooks::LoggedInUserIDNumber() { return GLoggedInUser ? GLoggedInUser() : 0; }
