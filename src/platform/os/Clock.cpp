// The replaceable clock and the manual clock of tests.
#include "platform/os/Clock.h"

#include <cmath>

namespace {
// Holds the replacement clock, borrowed and not freed here; while it is null, Clock() falls back
// to the system clock.
TClock* CurrentClock = nullptr;
constexpr double MsPerDay = 86400000.0;
}  // namespace

uint32_t TClock::TimeOfDayMs() { return static_cast<uint32_t>(MillisecondOfDay(Now())); }

TClock& Clock() { return CurrentClock ? *CurrentClock : SystemClock(); }

TClock* SetClock(TClock* AClock) {
    TClock* previous = CurrentClock;
    CurrentClock = AClock;
    return previous;
}

void TManualClock::Sleep(uint32_t Milliseconds) {
    ++FSleepCalls;
    FSlept += Milliseconds;
    Advance(Milliseconds);
}

// The time is counted in days, so 43,200,000 ms moves it by 0.5.
void TManualClock::Advance(uint32_t Milliseconds) { FNow += Milliseconds / MsPerDay; }
