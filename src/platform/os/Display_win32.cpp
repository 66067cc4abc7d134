// The colour depth of the Windows display, asked of a device context for "DISPLAY".
#include <windows.h>

int SystemDisplayBitsPerPixel() {
    HDC dc = CreateDCW(L"DISPLAY", nullptr, nullptr, nullptr);
    if (dc == nullptr) return 32;
    const int bits = GetDeviceCaps(dc, BITSPIXEL) * GetDeviceCaps(dc, PLANES);
    DeleteDC(dc);
    return bits;
}
