// Processing the calling thread's pending window messages, which the library's waits do so that the
// host's windows stay alive. On Windows the messages are peeked and dispatched; elsewhere a hook that a
// host or test may set is called (none by default).
#pragma once

#include <functional>

// Processes every pending message of the calling thread, then returns.
void ProcessMessages();

// Replaces the message processing (an empty function restores the default) and returns the previous one.
std::function<void()> SetMessagePumpHook(std::function<void()> Hook);
