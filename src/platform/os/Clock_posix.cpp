// The system clock on POSIX: local time from the real-time clock, sleep with nanosleep. The time of day,
// which the waits read once a round, keeps the local offset of the current quarter hour (local time
// changes its offset only at a quarter hour in UTC), so a reading is the clock and some arithmetic.
#include "platform/os/Clock.h"
#include "platform/rtl/DateTime.h"

#include <new>

#include <cerrno>
#include <ctime>

namespace {

class TPosixClock final : public TClock {
public:
    TDateTime Now() override {
        timespec ts{};
        clock_gettime(CLOCK_REALTIME, &ts);
        tm local{};
        const time_t secs = ts.tv_sec;
        localtime_r(&secs, &local);
        const double days = DateSerial(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
        const double ms = ((local.tm_hour * 60.0 + local.tm_min) * 60.0 + local.tm_sec) * 1000.0 +
                          static_cast<double>(ts.tv_nsec / 1000000);
        return days + ms / 86400000.0;
    }
    uint32_t TimeOfDayMs() override {
        timespec ts{};
        clock_gettime(CLOCK_REALTIME, &ts);
        // Per thread, so that readings on other threads need no lock.
        thread_local time_t validFrom = 1, validUntil = 0;
        thread_local long offset = 0;
        if (ts.tv_sec < validFrom || ts.tv_sec >= validUntil) {
            tm local{};
            const time_t secs = ts.tv_sec;
            localtime_r(&secs, &local);
            offset = local.tm_gmtoff;
            validFrom = secs - secs % 900;
            validUntil = validFrom + 900;
        }
        const int64_t localSecs = static_cast<int64_t>(ts.tv_sec) + offset;
        const int64_t secOfDay = ((localSecs % 86400) + 86400) % 86400;
        return static_cast<uint32_t>(secOfDay * 1000 + ts.tv_nsec / 1000000);
    }
    void Sleep(uint32_t Milliseconds) override {
        timespec req{static_cast<time_t>(Milliseconds / 1000), static_cast<long>(Milliseconds % 1000) * 1000000L};
        while (nanosleep(&req, &req) != 0 && errno == EINTR) {
        }
    }
};

}  // namespace

TClock& SystemClock() {
    // Made in place once and never destroyed: the module's unload waits on it, and when a host exits
    // with the module still loaded that unload runs after the process's exit handlers.
    alignas(TPosixClock) static unsigned char storage[sizeof(TPosixClock)];
    static TPosixClock* clock = new (storage) TPosixClock();
    return *clock;
}
