// Without a display: a full-HD screen, and a mouse resting at its top-left corner.
#include "platform/ui/Screen.h"

TPoint SystemScreenSize() { return TPoint{1920, 1080}; }

TPoint SystemMouseCursorPos() { return TPoint{0, 0}; }
