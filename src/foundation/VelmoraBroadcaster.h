// The program-wide subject through which the session layer announces session events. It is made on
// first use and, once the module has shut down, never again: senders that can run during shut-down
// use BroadcastNotify, which does nothing when the broadcaster is gone.
#pragma once

#include "foundation/zqObserver.h"

// The only messages sent through the broadcaster; Data is the object named.
constexpr int32_t msgStateReconnect = 40;      // a session state has reopened its lost connection
constexpr int32_t msgStateConnected = 41;      // a new named session state has been connected
constexpr int32_t msgStatePoolDestroyed = 42;  // the session pool is being destroyed

class TVelmoraBroadcaster : public TzqSubject {
    VELMORA_CLASS(TVelmoraBroadcaster, TzqSubject)
};

// An observer that attaches itself to the broadcaster (while there is one).
class TVelmoraObserver : public TzqObserver {
    VELMORA_CLASS(TVelmoraObserver, TzqObserver)
public:
    TVelmoraObserver();

protected:
    void AttachToBroadcaster();
};

// The broadcaster, made on first call; nothing after the module's shut-down.
TVelmoraBroadcaster* GetBroadcaster();
// True until the module has shut down.
bool IsBroadcasterAlive();
// Notify(Msg, Data) on the broadcaster while it is alive; nothing once it is gone.
void BroadcastNotify(int32_t Msg, TObject* Data);

namespace VelmoraBroadcaster {
struct TUnitController {
    static void Initialization();
    // Frees the broadcaster, detaching (not freeing) every observer still attached.
    static void Finalization();
};
}  // namespace VelmoraBroadcaster
