// Colours as the Windows API keeps them: $00BBGGRR, or a system colour (the high byte $FF and the
// system colour's index in the low bytes), which the display resolves when painting. Also the few
// system metrics that painting on a window's frame needs.
#pragma once

#include <cstdint>

// The Windows headers define RGB as a macro; our function keeps its name in files that include both.
#pragma push_macro("RGB")
#undef RGB

using TColor = int32_t;

inline constexpr TColor clSystemColor = static_cast<TColor>(0xFF000000);

// The system colours, by the index the system keeps them under.
inline constexpr TColor clScrollBar = clSystemColor | 0;
inline constexpr TColor clBackground = clSystemColor | 1;
inline constexpr TColor clActiveCaption = clSystemColor | 2;
inline constexpr TColor clInactiveCaption = clSystemColor | 3;
inline constexpr TColor clMenu = clSystemColor | 4;
inline constexpr TColor clWindow = clSystemColor | 5;
inline constexpr TColor clWindowFrame = clSystemColor | 6;
inline constexpr TColor clMenuText = clSystemColor | 7;
inline constexpr TColor clWindowText = clSystemColor | 8;
inline constexpr TColor clCaptionText = clSystemColor | 9;
inline constexpr TColor clActiveBorder = clSystemColor | 10;
inline constexpr TColor clInactiveBorder = clSystemColor | 11;
inline constexpr TColor clAppWorkSpace = clSystemColor | 12;
inline constexpr TColor clHighlight = clSystemColor | 13;
inline constexpr TColor clHighlightText = clSystemColor | 14;
inline constexpr TColor clBtnFace = clSystemColor | 15;
inline constexpr TColor clBtnShadow = clSystemColor | 16;
inline constexpr TColor clGrayText = clSystemColor | 17;
inline constexpr TColor clBtnText = clSystemColor | 18;
inline constexpr TColor clInactiveCaptionText = clSystemColor | 19;
inline constexpr TColor clBtnHighlight = clSystemColor | 20;
inline constexpr TColor cl3DDkShadow = clSystemColor | 21;
inline constexpr TColor cl3DLight = clSystemColor | 22;
inline constexpr TColor clInfoText = clSystemColor | 23;
inline constexpr TColor clInfoBk = clSystemColor | 24;
inline constexpr TColor clHotLight = clSystemColor | 26;
inline constexpr TColor clGradientActiveCaption = clSystemColor | 27;
inline constexpr TColor clGradientInactiveCaption = clSystemColor | 28;
inline constexpr TColor clMenuHighlight = clSystemColor | 29;
inline constexpr TColor clMenuBar = clSystemColor | 30;
inline constexpr int SystemColorCount = 31;

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clMaroon = 0x000080;
inline constexpr TColor clGreen = 0x008000;
inline constexpr TColor clOlive = 0x008080;
inline constexpr TColor clNavy = 0x800000;
inline constexpr TColor clPurple = 0x800080;
inline constexpr TColor clTeal = 0x808000;
inline constexpr TColor clGray = 0x808080;
inline constexpr TColor clSilver = 0xC0C0C0;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clLime = 0x00FF00;
inline constexpr TColor clYellow = 0x00FFFF;
inline constexpr TColor clBlue = 0xFF0000;
inline constexpr TColor clFuchsia = 0xFF00FF;
inline constexpr TColor clAqua = 0xFFFF00;
inline constexpr TColor clWhite = 0xFFFFFF;

inline constexpr TColor clNone = 0x1FFFFFFF;
inline constexpr TColor clDefault = 0x20000000;

inline constexpr TColor RGB(int R, int G, int B) { return static_cast<TColor>((B << 16) | (G << 8) | R); }
inline constexpr int RedOf(TColor Color) { return Color & 0xFF; }
inline constexpr int GreenOf(TColor Color) { return (Color >> 8) & 0xFF; }
inline constexpr int BlueOf(TColor Color) { return (Color >> 16) & 0xFF; }

#pragma pop_macro("RGB")

// The red-green-blue value of a colour: a system colour's current value (black for an index the
// system does not know), any other colour as it is.
TColor ColorToRGB(TColor Color);

// The window-frame metrics, in pixels.
enum TSystemMetric { smFrameWidth, smFrameHeight, smCaptionHeight };
// The system's answer, or the one set for tests.
int SystemMetric(TSystemMetric Metric);
// Makes SystemMetric answer Value for Metric; a negative Value goes back to asking the system.
void SetSystemMetric(TSystemMetric Metric, int Value);
