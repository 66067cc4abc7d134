// The hooks of the settings units while the modules above them have not set them.
#include "common/TempFolder.h"
#include "domain/settings/HotelSetupHooks.h"
#include "foundation/FileLog.h"
#include "platform/os/Paths.h"

#include <gtest/gtest.h>

namespace {

// Exercises the settings hooks both empty and filled. One test clears the two hooks, sends an
// exception through the silent report, reads back the line it left in the log file, and then
// switches the logged-in user on and off.
class HotelSetupHooksTest : public TempFolderTest {};

TEST_F(HotelSetupHooksTest, UnsetTheSilentReportGoesToTheDailyLogAndNobodyIsLoggedIn) {
    HotelSetupHooks::SetSilentReport(nullptr);
    HotelSetupHooks::SetLoggedInUser(nullptr);
    HotelSetupHooks::InvokeSilently(EDatabaseError(u"Key violation."), u"THotelSetupFX.Setting - Caused by x");
    const auto file = Folder / "Logs" / ("20141231." + U8(ExtractExeBaseName(HostProgramPath())) + ".Txt");
    ASSERT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(ReadBytes(file),
              "- 07:05:03,9\tTHotelSetupFX.Setting - Caused by x\t: EDatabaseError: Key violation.\r\n");
    EXPECT_EQ(HotelSetupHooks::LoggedInUserIDNumber(), 0);
    HotelSetupHooks::SetLoggedInUser([] { return 7; });
    EXPECT_EQ(HotelSetupHooks::LoggedInUserIDNumber(), 7);
    // The hook outlives the test, so it is emptied again; otherwise a later test in this process
    // would still find user 7 logged in.
    HotelSetupHooks::SetLoggedInUser(nullptr);
}

}  // namespace
