// The primary monitor's size and the cursor position, as the system reports them.
#include "platform/ui/Screen.h"

#include <windows.h>

TPoint SystemScreenSize() { return TPoint{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}; }

TPoint SystemMouseCursorPos() {
    POINT p{0, 0};
    if (!GetCursorPos(&p)) return TPoint{0, 0};
    return TPoint{p.x, p.y};
}
