// The screen size and mouse position, with the answers tests set.
#include "platform/ui/Screen.h"

TPoint SystemScreenSize();      // Screen_posix.cpp / Screen_win32.cpp
TPoint SystemMouseCursorPos();  // likewise

namespace {

TPoint GScreenSize{0, 0};
bool GMouseSet = false;
TPoint GMouse{0, 0};

TPoint ScreenSize() { return GScreenSize.X > 0 && GScreenSize.Y > 0 ? GScreenSize : SystemScreenSize(); }

}  // namespace

int ScreenWidth() { return ScreenSize().X; }
int ScreenHeight() { return ScreenSize().Y; }

void SetScreenSize(int Width, int Height) { GScreenSize = TPoint{Width, Height}; }

TPoint MouseCursorPos() { return GMouseSet ? GMouse : SystemMouseCursorPos(); }

void SetMouseCursorPos(const TPoint& Pos) {
    GMouseSet = true;
    GMouse = Pos;
}

void ResetMouseCursorPos() { GMouseSet = false; }
