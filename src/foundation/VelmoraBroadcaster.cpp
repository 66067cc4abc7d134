// The program-wide broadcaster and its module state.
#include "foundation/VelmoraBroadcaster.h"

#include "platform/rtl/StartupCode.h"

namespace {
TVelmoraBroadcaster* GBroadcaster = nullptr;  // owned; freed by the module's shut-down
bool GFinalized = false;
}  // namespace

TVelmoraObserver::TVelmoraObserver() { AttachToBroadcaster(); }

void TVelmoraObserver::AttachToBroadcaster() {
    // An observer constructed after shut-down gets no broadcaster here and simply stays
    // unattached.
    if (TVelmoraBroadcaster* B = GetBroadcaster()) B->Attach(this);
}

TVelmoraBroadcaster* GetBroadcaster() {
    if (GBroadcaster == nullptr && !GFinalized) GBroadcaster = new TVelmoraBroadcaster();
    return GBroadcaster;
}

bool IsBroadcasterAlive() { return !GFinalized; }

void BroadcastNotify(int32_t Msg, TObject* Data) {
    if (TVelmoraBroadcaster* B = GetBroadcaster()) B->Notify(Msg, Data);
}

namespace VelmoraBroadcaster {
// Clearing the flag lets GetBroadcaster make a new object after an earlier shut-down; none is made
// here.
VELMORA_STARTUP_CODE void TUnitController::Initialization() { GFinalized = false; }

void TUnitController::Finalization() {
    // The pointer is cleared and the flag set before the delete, so code that runs during the
    // destruction gets null from GetBroadcaster, neither the dying object nor a new one.
    TVelmoraBroadcaster* B = GBroadcaster;
    GBroadcaster = nullptr;
    GFinalized = true;
    delete B;
}
}  // namespace VelmoraBroadcaster
