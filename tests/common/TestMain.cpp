// Test programs start the library as the module's load does and shut it down at the end. The shut-down
// waits (the export unit's unload delay) run on a manual clock, so no test program sleeps. The tests read
// the run-time library's plain format settings on both systems (on Windows the start-up takes the user
// locale's, which the tests of the settings themselves read).
#include "export/Startup.h"
#include "platform/os/Clock.h"
#include "platform/rtl/FormatSettings.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    Startup::Initialize();
    FormatSettings = TFormatSettings();
    const int result = RUN_ALL_TESTS();
    TManualClock shutdownClock(0.5);
    TClockScope scope(shutdownClock);
    Startup::Finalize();
    return result;
}
