// The system clock on Windows: GetLocalTime and Sleep.
#include "platform/os/Clock.h"
#include "platform/rtl/DateTime.h"

#include <new>

#include <windows.h>

namespace {

class TWin32Clock final : public TClock {
public:
    TDateTime Now() override {
        SYSTEMTIME st;
        GetLocalTime(&st);
        const double days = DateSerial(st.wYear, st.wMonth, st.wDay);
        const double ms = ((st.wHour * 60.0 + st.wMinute) * 60.0 + st.wSecond) * 1000.0 + st.wMilliseconds;
        return days + ms / 86400000.0;
    }
    void Sleep(uint32_t Milliseconds) override { ::Sleep(Milliseconds); }
};

}  // namespace

TClock& SystemClock() {
    // Made in place once and never destroyed: the module's unload waits on it, and when a host exits
    // with the module still loaded that unload runs after the process's exit handlers.
    alignas(TWin32Clock) static unsigned char storage[sizeof(TWin32Clock)];
    static TWin32Clock* clock = new (storage) TWin32Clock();
    return *clock;
}
