// COM initialisation of the calling thread.
#include "platform/os/Com.h"

#include <objbase.h>

bool ComInitialize() {
    // S_OK and S_FALSE (already initialised on this thread) both need their CoUninitialize.
    const HRESULT hr = CoInitialize(nullptr);
    return hr == S_OK || hr == S_FALSE;
}

void ComUninitialize() { CoUninitialize(); }
