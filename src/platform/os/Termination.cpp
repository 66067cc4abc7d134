// Ending the own process at once, or handing the exit code to the handler a test put in place (see
// Termination.h).
#include "platform/os/Termination.h"

#include <cstdlib>

namespace {

TTerminateHandler* Handler = nullptr;  // heap-held; none until a test sets one

}  // namespace

void TerminateCurrentProcess(int ExitCode) {
    if (Handler && *Handler) {
        (*Handler)(ExitCode);
        return;
    }
    std::_Exit(ExitCode);
}

TTerminateHandler SetTerminateHandler(TTerminateHandler NewHandler) {
    TTerminateHandler previous = Handler ? std::move(*Handler) : TTerminateHandler();
    delete Handler;
    Handler = NewHandler ? new TTerminateHandler(std::move(NewHandler)) : nullptr;
    return previous;
}
