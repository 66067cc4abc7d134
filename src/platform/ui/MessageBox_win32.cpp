// The system's modal message box, owned by the active window of the calling thread.
#include "platform/ui/MessageBox.h"

#include <windows.h>

int ShowSystemMessageBox(const String& Text, const String& Caption, unsigned Flags) {
    const std::wstring text(Text.begin(), Text.end()), caption(Caption.begin(), Caption.end());
    return MessageBoxW(GetActiveWindow(), text.c_str(), caption.c_str(), Flags | MB_TASKMODAL);
}
