// The clock and the sleep that the library waits with. Both go through one replaceable TClock so that
// tests and benchmarks run waits without sleeping and read a time they chose.
#pragma once

#include <cstdint>

#include "platform/rtl/DateTime.h"

class TClock {
public:
    virtual ~TClock() = default;
    // The local date and time.
    virtual TDateTime Now() = 0;
    // Milliseconds since local midnight (0 .. 86,399,999).
    virtual uint32_t TimeOfDayMs();
    virtual void Sleep(uint32_t Milliseconds) = 0;
};

// The clock in use: the system's unless a test has put its own.
TClock& Clock();
// Puts a clock in place (not owned) and returns the one it replaces; nullptr puts the system's back.
TClock* SetClock(TClock* AClock);

// The operating system's clock.
TClock& SystemClock();

// A clock that stands still until told to move; Sleep advances it by the time slept.
class TManualClock : public TClock {
public:
    explicit TManualClock(TDateTime Start) : FNow(Start) {}
    TDateTime Now() override { return FNow; }
    void Sleep(uint32_t Milliseconds) override;
    void Advance(uint32_t Milliseconds);
    void Set(TDateTime Value) { FNow = Value; }
    uint64_t SleptMs() const { return FSlept; }
    int SleepCalls() const { return FSleepCalls; }

private:
    TDateTime FNow;
    uint64_t FSlept = 0;
    int FSleepCalls = 0;
};

// Puts a clock in place for one scope.
class TClockScope {
public:
    explicit TClockScope(TClock& AClock) : FPrevious(SetClock(&AClock)) {}
    ~TClockScope() { SetClock(FPrevious); }
    TClockScope(const TClockScope&) = delete;
    TClockScope& operator=(const TClockScope&) = delete;

private:
    TClock* FPrevious;
};
