// The colour depth, with the answer tests set.
#include "platform/os/Display.h"

int SystemDisplayBitsPerPixel();  // Display_posix.cpp / Display_win32.cpp

namespace {
int GForcedBits = 0;
}

int DisplayBitsPerPixel() { return GForcedBits > 0 ? GForcedBits : SystemDisplayBitsPerPixel(); }

void SetDisplayBitsPerPixel(int Bits) { GForcedBits = Bits > 0 ? Bits : 0; }
