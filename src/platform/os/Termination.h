// Ending the own process at once with an exit code, as the crash handling does when no recovery is
// possible. Tests put a handler in place that records the request instead.
#pragma once

#include <functional>

using TTerminateHandler = std::function<void(int ExitCode)>;

// Ends the process with ExitCode (no exit handlers, no unload), or calls the handler in place; when a
// handler returns, so does this.
void TerminateCurrentProcess(int ExitCode);
// Replaces the handler (an empty one restores the real termination) and returns the previous one.
TTerminateHandler SetTerminateHandler(TTerminateHandler Handler);
