// The module's load and unload on Windows: DllMain runs the start-up list on process attach and
// backwards on detach.
#include "export/Startup.h"

#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD Reason, LPVOID) {
    if (Reason == DLL_PROCESS_ATTACH) Startup::Initialize();
    else if (Reason == DLL_PROCESS_DETACH) Startup::Finalize();
    return TRUE;
}
