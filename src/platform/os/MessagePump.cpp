// The replaceable message pump.
#include "platform/os/MessagePump.h"

void ProcessSystemMessages();  // per platform

namespace {
// Held through a pointer so that no global object needs a constructor at load.
std::function<void()>* PumpHook = nullptr;
}  // namespace

void ProcessMessages() {
    if (PumpHook && *PumpHook) {
        (*PumpHook)();
        return;
    }
    ProcessSystemMessages();
}

std::function<void()> SetMessagePumpHook(std::function<void()> Hook) {
    std::function<void()> previous = PumpHook ? std::move(*PumpHook) : std::function<void()>();
    delete PumpHook;
    PumpHook = Hook ? new std::function<void()>(std::move(Hook)) : nullptr;
    return previous;
}
