// Message boxes reach the handler in place; the message pump hook replaces the default.
#include "platform/os/MessagePump.h"
#include "platform/ui/MessageBox.h"

#include <gtest/gtest.h>

namespace {

TEST(MessageBoxTest, HandlerRecordsAndAnswers) {
    String seen;
    auto previous = SetMessageBoxHandler([&](const String& text, const String&, unsigned) {
        seen = text;
        return static_cast<int>(idNo);
    });
    EXPECT_EQ(ShowMessageBox(u"Delete?", u"Q", mbfYesNo), idNo);
    EXPECT_EQ(seen, u"Delete?");
    // The handler writes to a local of this test, so it must be replaced before the test returns.
    SetMessageBoxHandler(previous);
    // The second of the buttons Yes and No is No.
    EXPECT_EQ(DefaultAnswer(mbfYesNo | mbfDefButton2), idNo);
    EXPECT_EQ(DefaultAnswer(mbfOK), idOK);
}

TEST(MessagePumpTest, HookReplacesProcessing) {
    int calls = 0;
    auto previous = SetMessagePumpHook([&] { ++calls; });
    ProcessMessages();
    ProcessMessages();
    SetMessagePumpHook(previous);
    // Runs after the earlier hook is back, so it must not count: calls stays at 2.
    ProcessMessages();
    EXPECT_EQ(calls, 2);
}

}  // namespace
