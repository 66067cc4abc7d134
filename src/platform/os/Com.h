// COM for the loading thread: the module initialises it at start-up and undoes it at shut-down.
// Outside Windows there is no COM and both are no-ops.
#pragma once

// Initialises COM on the calling thread; true when a matching ComUninitialize is owed.
bool ComInitialize();
void ComUninitialize();
