// The crash-report pack: the inactive default, the reporting pack asking the handlers in order, the
// component withdrawing its handlers; process termination and the report preview through their
// replaceable handlers.
#include "platform/crash/CrashPack.h"
#include "platform/db/DbBackend.h"
#include "platform/os/Termination.h"
#include "platform/ui/Application.h"
#include "platform/ui/Report.h"

#include "common/TempFolder.h"

#include <gtest/gtest.h>

namespace {

TEST(CrashPackTest, TheDefaultPackIsInactiveAndHandlesNothing) {
    TCrashPack& pack = CrashPack();
    EXPECT_FALSE(pack.IsActive());
    EAbort e(u"x");
    pack.HandleException(e);  // nothing happens
    EXPECT_EQ(Application()->GetMainForm(), nullptr);
}

TEST(CrashPackTest, TheReportingPackAsksTheHandlersInOrderAndBuildsTheReport) {
    TReportingCrashPack pack;
    // The component below registers with the pack in use, so this one is installed before the
    // component is made.
    TCrashPack* previous = SetCrashPack(&pack);
    std::vector<std::string> calls;
    {
        TEurekaLogV7 component(nullptr);
        component.RegisterEventExceptionAction(
            [&](TEurekaExceptionInfo& I, TEurekaActionType A, const String&, bool& Execute, bool&) {
                calls.push_back("action " + std::to_string(A) + " " + U8(I.ExceptionClass));
                // Clearing Execute for the showing action suppresses the dialog; the exception
                // still counts as handled.
                if (A == atShowingExceptionInfo) Execute = false;
            });
        component.RegisterEventExceptionNotify([&](TEurekaExceptionInfo& I, bool& Handle, bool&) {
            calls.push_back("notify " + U8(I.ExceptionMessage));
            // An EOSError is turned down here, which ends its processing: no report is built and
            // no action follows.
            Handle = I.ExceptionClass != u"EOSError";
        });
        component.RegisterEventEndReportGen([&](TBaseLogBuilder& B, bool&) {
            calls.push_back(std::string("end ") + (B.Report.find(u"Call stack:") != String::npos ? "report" : "none"));
        });
        EXPECT_EQ(pack.HandlerCount(), 3u);
        // Supplies the frames for the next report, in which the end-of-report handler looks for
        // the call stack heading.
        pack.SetNextCallStack({{u"Host.exe", mtMainModule, u"Main.pas 12"}});
        EConvertError e(u"bad");
        pack.HandleException(e);
        EXPECT_TRUE(pack.LastHandled());
        EXPECT_FALSE(pack.LastDialogShown());
        EOSError os(u"os");
        pack.HandleException(os);
        EXPECT_FALSE(pack.LastHandled());
    }
    // The component's destruction took its three handlers out; they refer to locals of this test,
    // so none may stay behind.
    EXPECT_EQ(pack.HandlerCount(), 0u);  // withdrawn with the component
    SetCrashPack(previous);
    // The order follows the phases, not the registration, which was action, notify, report: notify
    // decides, the report is built, then the actions run.
    const std::vector<std::string> expected = {"notify bad", "end report", "action 0 EConvertError",
                                               "action 1 EConvertError", "notify os"};
    EXPECT_EQ(calls, expected);
}

TEST(CrashPackTest, AHandlerThatStopsTheChainKeepsTheLaterOnesOut) {
    TReportingCrashPack pack;
    int second = 0;
    pack.RegisterExceptionNotify([](TEurekaExceptionInfo&, bool& Handle, bool& Next) {
        // Handle answers for this exception; Next = false is what keeps the second handler from
        // being asked.
        Handle = false;
        Next = false;
    });
    pack.RegisterExceptionNotify([&](TEurekaExceptionInfo&, bool&, bool&) { ++second; });
    EAbort e(u"x");
    pack.HandleException(e);
    EXPECT_FALSE(pack.LastHandled());
    EXPECT_EQ(second, 0);
}

TEST(CrashPackTest, AServerErrorIsReportedAsEDatabaseErrorAndAFailingReportHandlerStopsNoAction) {
    TReportingCrashPack pack;
    std::vector<String> classes;
    // This handler fails for each exception, and the action handler below must still be called for
    // all three.
    pack.RegisterEndReportGen([](TBaseLogBuilder&, bool&) { throw EAbort(u"handler failed"); });
    pack.RegisterExceptionAction([&](TEurekaExceptionInfo& I, TEurekaActionType A, const String&, bool&, bool&) {
        if (A == atShowingExceptionInfo) classes.push_back(I.ExceptionClass);
    });
    EDbError server(u"Database Server Error: x", 1205, u"40001", false);
    EDatabaseError plain(u"x");
    class EDerived : public EDatabaseError {
        VELMORA_CLASS(EDerived, EDatabaseError)
    public:
        using EDatabaseError::EDatabaseError;
    } derived(u"x");
    for (Exception* e : std::initializer_list<Exception*>{&server, &plain, &derived}) pack.HandleException(*e);
    // A subclass keeps its own name in the report, while the server's EDbError appears under
    // EDatabaseError.
    EXPECT_EQ(classes, (std::vector<String>{u"EDatabaseError", u"EDatabaseError", u"EDerived"}));
    // No handler cleared Execute, so the dialog was shown.
    EXPECT_TRUE(pack.LastDialogShown());
}

class CrashFilesTest : public TempFolderTest {};

TEST_F(CrashFilesTest, TheScreenshotIsAPngFile) {
    TReportingCrashPack pack;
    const String file = Root() + u"/Host.png";
    ASSERT_TRUE(pack.SaveScreenshot(file, TEurekaExceptionInfo()));
    // A PNG file starts with byte 89 hex followed by the letters PNG, so the comparison skips the
    // first byte.
    EXPECT_EQ(ReadBytes(U8(file)).substr(1, 3), "PNG");
}

TEST(TerminationTest, AHandlerInPlaceReceivesTheExitCode) {
    int code = -1;
    // The handler stands in for ending the process, so the test goes on after the call and can
    // read the code; the previous handler is put back before the check.
    TTerminateHandler previous = SetTerminateHandler([&](int C) { code = C; });
    TerminateCurrentProcess(1);
    SetTerminateHandler(previous);
    EXPECT_EQ(code, 1);
}

TEST(ReportTest, PrintingToTheScreenOpensThePreviewAndAPrinterIsRefused) {
    TReport report(nullptr);
    TReportMemo* info = report.AddMemo(rbDetail);
    info->Lines.SetText(u"We are sorry");
    report.AddMemo(rbFooter)->Lines.SetText(u"Test hotel");
    std::vector<String> seen;
    TReportPreviewHandler previous = SetReportPreviewHandler([&](const TReport& R) {
        for (TReportBand b : {rbDetail, rbFooter})
            for (const TReportMemo* m : R.Memos(b)) seen.push_back(m->Lines.GetText());
    });
    report.Print();
    // With the device set to Printer, Print raises EPrinter without calling the preview handler
    // again, so seen still holds two texts.
    report.DeviceType = u"Printer";
    EXPECT_THROW(report.Print(), EPrinter);
    SetReportPreviewHandler(previous);
    ASSERT_EQ(seen.size(), 2u);
    // Reading the lines back adds a line end after the last one too.
    EXPECT_EQ(seen[0], u"We are sorry\r\n");
    EXPECT_EQ(seen[1], u"Test hotel\r\n");
}

}  // namespace
