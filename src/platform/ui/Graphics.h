// Colours as the Windows API keeps them: $00BBGGRR, or a system colour (the high byte $FF and the
// system colour's index in the low bytes), which the display resolves when painting.
#pragma once

#include <cstdint>

using TColor = int32_t;

inline constexpr TColor clSystemColor = static_cast<TColor>(0xFF000000);
inline constexpr TColor cl3DLight = clSystemColor | 22;   // COLOR_3DLIGHT
inline constexpr TColor clNone = 0x1FFFFFFF;
inline constexpr TColor clDefault = 0x20000000;

inline constexpr TColor RGB(int R, int G, int B) { return static_cast<TColor>((B << 16) | (G << 8) | R); }
