// The replaceable clock and the manual clock of tests.
#include "platform/os/Clock.h"

#include <cmath>

namespace {
TClock* CurrentClock = nullptr;
constexpr double MsPerDay = 86400000.0;
}  // namespace

uint32_t TClock::TimeOfDayMs() {
    const TDateTime t = Now();
    double frac = std::fabs(t - std::trunc(t));
    auto ms = static_cast<int64_t>(std::llround(frac * MsPerDay));
    if (ms >= 86400000) ms = 86399999;
    return static_cast<uint32_t>(ms);
}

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

void TManualClock::Advance(uint32_t Milliseconds) { FNow += Milliseconds / MsPerDay; }
