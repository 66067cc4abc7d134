// The module's load and unload on Linux: the start-up list runs when the shared library is loaded and
// backwards when it is unloaded.
#include "export/Startup.h"

__attribute__((constructor)) static void KVOCompactLoad() { Startup::Initialize(); }
__attribute__((destructor)) static void KVOCompactUnload() { Startup::Finalize(); }
