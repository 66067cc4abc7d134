// The command line: the system's parameters, a test's set in their place, and the program at index 0.
#include "platform/os/CommandLine.h"
#include "platform/os/Paths.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

using namespace OsCommandLine;

// The count is read before the set goes in, so the last check can show that the reset brings it
// back. With two parameters set, 3 and -1 give an empty string, while index 0 still gives the
// program's path.
TEST(CommandLineTest, ASetOfParametersReplacesTheProcesssUntilReset) {
    const int system = ParamCount();
    SetParams({u"/User:ANNA", u"/Password:a b"});
    EXPECT_EQ(ParamCount(), 2);
    EXPECT_EQ(ParamStr(1), u"/User:ANNA");
    EXPECT_EQ(ParamStr(2), u"/Password:a b");
    EXPECT_EQ(ParamStr(3), u"");
    EXPECT_EQ(ParamStr(-1), u"");
    EXPECT_EQ(ParamStr(0), HostProgramPath());
    ResetParams();
    EXPECT_EQ(ParamCount(), system);
}

// SystemParams counts from 0 and ParamStr from 1, so params[0] is compared with ParamStr(1).
TEST(CommandLineTest, TheSystemsParametersLeaveOutTheProgram) {
    ResetParams();
    const std::vector<String> params = SystemParams();
    EXPECT_EQ(ParamCount(), static_cast<int>(params.size()));
    for (size_t i = 0; i < params.size(); ++i) EXPECT_EQ(ParamStr(static_cast<int>(i) + 1), params[i]);
}

TEST(CommandLineTest, TheProcessIdIsTheSystems) { EXPECT_EQ(CurrentProcessId(), static_cast<uint32_t>(getpid())); }

}  // namespace
