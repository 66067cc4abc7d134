// The screen the program shows on and the mouse: the screen's size, for placing drop-down windows,
// and the mouse cursor's position. Tests set the answers.
#pragma once

#include "platform/ui/Canvas.h"

// The primary screen's size in pixels; the set size when one is set.
int ScreenWidth();
int ScreenHeight();
// Makes the two answer Width and Height; 0 for both goes back to asking the system.
void SetScreenSize(int Width, int Height);

// The mouse cursor's position on the screen; the set position when one is set.
TPoint MouseCursorPos();
void SetMouseCursorPos(const TPoint& Pos);
void ResetMouseCursorPos();
