// The crash-report hook on the embedded hotel database with the reporting pack in place: which
// exceptions the pack handles and which are silent, the report's product section, the stored error
// log row, the question to a master user, recovery and the end of the process, the fallback page
// when the hook's own handling fails, and the report's files in the temporary folder.
#include "common/TestEnv.h"
#include "domain/errorlog/EurekaLogHandler.h"

#include "database/PoolableState.h"
#include "domain/personnel/LoginFixture.h"
#include "domain/settings/HotelSetupHooks.h"
#include "domain/settings/SettingsFixture.h"
#include "foundation/FileCL.h"
#include "platform/db/DbBackend.h"
#include "platform/os/FileSystem.h"
#include "platform/os/System.h"
#include "platform/os/Termination.h"
#include "platform/text/AnsiCodePage.h"
#include "platform/ui/Application.h"
#include "platform/ui/Forms.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Report.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

namespace {

// Drives the crash-report hook through a reporting pack and checks what it leaves behind: the
// ErrorLog row, the files in the temporary folder, the questions asked, the fallback page and the
// exit codes. The fixture replaces the message box, terminate and preview handlers with recorders,
// so a test's end of the process is just a number in ExitCodes. Tests enter through Raise, the
// pack's standard handling, or through InvokeSilently, and read the outcome back with Rows and
// Lines. The pack has to be active before the hook's Initialization, because the hook registers
// with it there.
VELMORA_EXCEPTION(ERegistryException, Exception)
VELMORA_EXCEPTION(EDerivedDatabaseError, EDatabaseError)

namespace fs = std::filesystem;
using namespace EurekaLogHandler;

const String MasterQuestion = u"You are logged in as Master!\r\n\r\nAre you sure you want to save the error log?";

struct TBox {
    String Text, Caption;
    unsigned Flags;
};

// The members stand in the column order of the SELECT in Rows, which fills them by position.
struct TRow {
    int State;
    String Note;
    String LogFile;
    String ScreenDump;
};

// Bytes as the database keeps a blob here: one code unit per byte.
String AsBlob(const std::string& Bytes) {
    String s;
    // The cast keeps bytes above 127 in one unit's low half: where char is signed, 0x89 would
    // otherwise be widened to 0xFF89 and differ from the stored blob.
    for (char c : Bytes) s.push_back(static_cast<unsigned char>(c));
    return s;
}

class EurekaLogHandlerTest : public SettingsTest {
protected:
    void SetUp() override {
        SettingsTest::SetUp();
        if (IsSkipped()) return;
        // The report's files go to the test's folder.
        SavedTemp = OsSystem::GetEnv(u"TMPDIR");
        OsSystem::SetEnv(u"TMPDIR", Root());
        // Run again after each change of TMPDIR, here and in TearDown, so that what the unit
        // derives from the variable follows the change.
        FileCL::TUnitController::Initialization();
        // A hook of the reporting pack, made as the start-up makes it.
        EurekaLogHandler::Finalization();
        // Set between Finalization and Initialization: a hook initialized while no pack is active
        // adds no handlers to this one. The former pack is kept for TearDown.
        PreviousPack = SetCrashPack(&Pack);
        EurekaLogHandler::Initialization();
        // The flag outlives a single test, and the test with three reports leaves it true, so it
        // is cleared both before and after each test.
        SetTerminateApplication(false);
        // Answer is read when the box is asked for, not when the handler is set, so a test can
        // change its reply between two reports.
        PreviousBox = SetMessageBoxHandler([this](const String& Text, const String& Caption, unsigned Flags) {
            Boxes.push_back({Text, Caption, Flags});
            return Answer;
        });
        // The recorder returns to its caller, so unlike a real end of the process the code after
        // the call still runs.
        PreviousTerminate = SetTerminateHandler([this](int Code) { ExitCodes.push_back(Code); });
        // The memo texts are copied during the call, detail band before footer, so tests can
        // address them by index after the report is gone.
        PreviousPreview = SetReportPreviewHandler([this](const ::TReport& R) {
            std::vector<String> memos;
            for (TReportBand band : {rbDetail, rbFooter})
                for (const TReportMemo* m : R.Memos(band)) memos.push_back(m->Lines.GetText());
            Previews.push_back(memos);
        });
        GetLoginSMX()->Logout(false);
    }
    void TearDown() override {
        // When SetUp stopped early the saved values were never filled, and restoring them would
        // install a null pack and empty handlers.
        if (IsSkipped()) return SettingsTest::TearDown();
        GetLoginSMX()->Logout(false);
        // Tests register a form that is local to the test body and gone by now, so the application
        // must not keep pointing to it.
        Application()->SetMainForm(nullptr);
        // A test's callback can hold references to its local variables, such as the counter of the
        // recovery test, and must not outlive them.
        SetOnExceptionShowing(nullptr);
        SetTerminateApplication(false);
        // The hook is taken down while Pack is still the active pack, then made anew under the
        // restored one. Pack is a member of the fixture and is destroyed soon after, so nothing
        // may stay registered with it.
        EurekaLogHandler::Finalization();
        SetCrashPack(PreviousPack);
        EurekaLogHandler::Initialization();
        SetReportPreviewHandler(PreviousPreview);
        SetTerminateHandler(PreviousTerminate);
        SetMessageBoxHandler(PreviousBox);
        // An empty optional means the variable was not set before the test; it is then removed
        // instead of being set to an empty text.
        if (SavedTemp) OsSystem::SetEnv(u"TMPDIR", *SavedTemp);
        else SetTestEnv("TMPDIR", nullptr);
        FileCL::TUnitController::Initialization();
        SettingsTest::TearDown();
    }

    // A user of hotel 1 (single-hotel installation "Strandhotellet") on terminal DESK1.
    void LogIn(bool AMaster, const String& APassword = u"pw") {
        // The stored name is what the report prints as its hotel line and what the fallback page
        // shows in its last memo.
        Store(u"HotelName", u"Strandhotellet");
        TLoginSMXTestAccess::LogIn(17, utOrdinary);
        TLoginInfoClass& info = TLoginSMXTestAccess::Info();
        info.SetUserFirstName(u"Anna");
        info.SetUserLastName(u"Berg");
        info.SetHotelNumber(1);
        info.SetTerminal(u"DESK1");
        info.SetUserPassword(APassword);
        // Decides whether a report that is not silent asks before it is stored: a master user is
        // asked, an ordinary user is not.
        info.SetIsMasterLogin(AMaster);
    }
    // The exception as nobody caught it: the pack's standard handling.
    void Raise(Exception& E, std::vector<TEurekaCallStackEntry> AStack = {}) {
        // Set on every call, so with the default argument an exception gets an empty stack and not
        // one meant for an earlier case.
        Pack.SetNextCallStack(std::move(AStack));
        Pack.HandleException(E);
    }
    std::vector<TRow> Rows() {
        std::vector<TRow> rows;
        // Ordered by the row's number, so index 0 is the report stored first and tests can match
        // rows to the order of their calls.
        const TDbResult result = Exec(u"SELECT State, Note, LogFile, ScreenDump FROM ErrorLog ORDER BY ErrorLogNumber");
        for (const TDbRow& r : result.Sets.at(0).Rows)
            rows.push_back({r[0].AsInteger(), r[1].AsString(), r[2].AsString(), r[3].AsString()});
        return rows;
    }
    // The lines of a stored note.
    static std::vector<String> Lines(const String& ANote) {
        TStringList l;
        l.SetText(ANote);
        std::vector<String> out;
        for (int i = 0; i < l.Count(); ++i) out.push_back(l[i]);
        return out;
    }
    fs::path TempFile(const String& AName) const { return Folder / U8(AName); }
    // Lets the same pack draw a picture into another file of the test folder and returns its
    // bytes. Comparing them with the stored picture works only as long as the picture does not
    // depend on the exception, since an empty exception info is passed here.
    std::string ExpectedScreenshot() {
        const String file = Root() + u"/expected.png";
        Pack.SaveScreenshot(file, TEurekaExceptionInfo());
        return ReadBytes(U8(file));
    }

    TReportingCrashPack Pack;
    // With No as the default, a report that asks a master user is not stored unless the test
    // changes the answer.
    int Answer = idNo;
    std::vector<TBox> Boxes;
    std::vector<int> ExitCodes;
    std::vector<std::vector<String>> Previews;

private:
    std::optional<String> SavedTemp;
    TCrashPack* PreviousPack = nullptr;
    TMessageBoxHandler PreviousBox;
    TTerminateHandler PreviousTerminate;
    TReportPreviewHandler PreviousPreview;
};

TEST_F(EurekaLogHandlerTest, TheHookRegistersWithAnActivePackOnlyAndTheSettingsStoreReportsThroughIt) {
    EXPECT_NE(EurekaLogHandlerInstance(), nullptr);
    EXPECT_EQ(Pack.HandlerCount(), 4u);
    // The settings store's silent report reaches the pack through the hook.
    HotelSetupHooks::InvokeSilently(EDatabaseError(u"Key violation."), u"THotelSetupFX.Setting - Caused by x");
    EXPECT_EQ(Pack.HandledCount(), 1);
    ASSERT_EQ(Rows().size(), 1u);
    EXPECT_NE(Rows()[0].Note.find(u"[THotelSetupFX.Setting - Caused by x] Key violation."), String::npos);

    // Under the inactive pack, as in this module, the hook only exists.
    EurekaLogHandler::Finalization();
    // Returns this fixture's own pack, which is put back below before the hook is initialized
    // again.
    TCrashPack* mine = SetCrashPack(nullptr);
    EurekaLogHandler::Initialization();
    EXPECT_NE(EurekaLogHandlerInstance(), nullptr);
    EXPECT_EQ(Pack.HandlerCount(), 0u);
    EConvertError e(u"bad");
    TEurekaLogHandler::InvokeSilently(&e, String());
    // The count is still the one from the first report: with no active pack the silent call ended
    // without reaching this one.
    EXPECT_EQ(Pack.HandledCount(), 1);
    EurekaLogHandler::Finalization();
    SetCrashPack(mine);
    EurekaLogHandler::Initialization();
}

TEST_F(EurekaLogHandlerTest, ASilentReportStoresOnePendingRowWithReportAndPicturesAndAsksNobody) {
    // A master user would be asked about an ordinary report, so the empty list of boxes below
    // shows that silence suppresses the question.
    LogIn(/*AMaster=*/true);
    EConvertError e(u"bad value");
    TEurekaLogHandler::InvokeSilently(&e, u"x");
    // The given text is put in brackets before the message in the caller's own exception object,
    // so the caller sees the changed message afterwards.
    EXPECT_EQ(e.Message(), u"[x] bad value");
    EXPECT_FALSE(Pack.LastDialogShown());
    EXPECT_TRUE(Boxes.empty());
    EXPECT_TRUE(ExitCodes.empty());

    const std::vector<TRow> rows = Rows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].State, 1);
    EXPECT_EQ(rows[0].Note, ErrorReportLines()->GetText());
    EXPECT_EQ(rows[0].LogFile, u"Exception class: EConvertError\r\nMessage: [x] bad value\r\nCall stack:\r\n");
    EXPECT_EQ(rows[0].ScreenDump, AsBlob(ExpectedScreenshot()));
    EXPECT_NE(One(u"SELECT Date FROM ErrorLog").AsString(), u"");

    const std::vector<String> note = Lines(rows[0].Note);
    const std::vector<String> head(note.begin(), note.begin() + 7);
    EXPECT_EQ(head, (std::vector<String>{
                        u"Velmora information:", String(76, u'-'), u"  0.0 Hotelname          : Strandhotellet",
                        u"  0.1 UserIDCode         : ANNA", u"  0.2 Name               : Anna Berg",
                        u"  0.3 Terminal name      : DESK1", u"  0.4 System date        : 31 December 2014"}));
    EXPECT_EQ(note[7], u"  0.5 Silently           : TRUE");
    // Just the label, 27 characters with its padding, is compared, since the value behind it
    // depends on the build.
    EXPECT_EQ(note[8].substr(0, 27), u"  0.6 Build by           : ");
    EXPECT_EQ(note[10].substr(0, 27), u"  0.8 MSSQL Server/Db ver: ");
    EXPECT_EQ(note[10].substr(note[10].size() - 4), u" / 0");
    EXPECT_NE(rows[0].Note.find(u"Message: [x] bad value"), String::npos);

    // The report file stays, the screenshot goes; the process goes on.
    EXPECT_EQ(AnsiToString(ReadBytes(TempFile(ReportFileName))), rows[0].Note);
    EXPECT_FALSE(fs::exists(TempFile(ScreenshotFileName())));
    // A silent report counts as a recovery too.
    EXPECT_EQ(RecoveredCount(), 1);

    // Without an exception the programming error is reported.
    TEurekaLogHandler::InvokeSilently(nullptr, String());
    // An ASSERT, because the next check indexes the second row and would read past the end if it
    // were missing.
    ASSERT_EQ(Rows().size(), 2u);
    EXPECT_NE(Rows()[1].LogFile.find(
                  u"Message: Programming error. Always remember to pass Exception object to InvokeSilently\r\n"),
              String::npos);
}

TEST_F(EurekaLogHandlerTest, ASettingThatFailsWhileTheReportIsBuiltLeavesTheReportSilentAndWhole) {
    // A key stored twice: the settings store's first read reports it silently, here from inside the
    // product section of the report at hand.
    Store(u"HotelName", u"A");
    Store(u"HotelName", u"B");
    EConvertError e(u"outer");
    TEurekaLogHandler::InvokeSilently(&e, String());
    EXPECT_TRUE(ExitCodes.empty());
    EXPECT_TRUE(Boxes.empty());
    const std::vector<TRow> rows = Rows();
    // The nested report stores no row of its own; its text is looked for in the log instead.
    ASSERT_EQ(rows.size(), 1u);
    // Nobody is logged in, so the flag stands on the fourth line. It still reads TRUE, which shows
    // that the inner report did not reset the silence of the outer one.
    EXPECT_EQ(Lines(rows[0].Note)[3], u"  0.5 Silently           : TRUE");
    EXPECT_NE(rows[0].Note.find(u"Message: outer"), String::npos);
    EXPECT_NE(LogText().find("Caused by invalid characters in hotelsetup"), std::string::npos);
}

TEST_F(EurekaLogHandlerTest, WithNobodyLoggedInTheProductSectionHasNoLoginLines) {
    EConvertError e(u"bad value");
    TEurekaLogHandler::InvokeSilently(&e, String());
    const std::vector<String> note = Lines(Rows().at(0).Note);
    ASSERT_GE(note.size(), 9u);
    EXPECT_EQ(note[1], String(76, u'-'));
    EXPECT_EQ(note[2], u"  0.4 System date        : 31 December 2014");
    EXPECT_EQ(note[3], u"  0.5 Silently           : TRUE");
    EXPECT_EQ(note[6].substr(0, 27), u"  0.8 MSSQL Server/Db ver: ");
    EXPECT_EQ(note[7], u"");
    EXPECT_EQ(note[8], u"<html><body><pre>");
}

TEST_F(EurekaLogHandlerTest, WithTheDatabaseGoneNothingIsStoredButTheReportFileIsWritten) {
    GetStateCollection()->Clear();
    // The path leads into a folder that does not exist, so a connection made from this state
    // cannot open its database.
    GetStateCollection()->Init(ptNormal, String(),
                               u"HostName=localhost;Database=" + Root() + u"/gone/hotel.db;Backend=TestSQLite");
    LogIn(/*AMaster=*/true);
    Application()->SetMainForm(nullptr);
    EConvertError e(u"no database");
    Raise(e);
    EXPECT_TRUE(Pack.LastDialogShown());
    EXPECT_TRUE(Boxes.empty());  // nobody is asked
    EXPECT_EQ(Count(u"ErrorLog"), 0);
    const std::string report = ReadBytes(TempFile(ReportFileName));
    EXPECT_NE(report.find("Velmora information:"), std::string::npos);
    EXPECT_NE(report.find("Message: no database"), std::string::npos);
    EXPECT_FALSE(fs::exists(TempFile(ScreenshotFileName())));
    // The cases test below raises its exceptions with a main form set and records no exit code.
    EXPECT_EQ(ExitCodes, std::vector<int>{1});  // no main form: no recovery
}

TEST_F(EurekaLogHandlerTest, ThePackHandlesByClassAndCallStackAndDatabaseServerErrorsWithTheMarkAreSilent) {
    // A master login: a silent report is stored without asking, every other report asks (No: not stored).
    LogIn(/*AMaster=*/true);
    TForm mainForm(nullptr);
    Application()->SetMainForm(&mainForm);
    const std::vector<TEurekaCallStackEntry> inLibrary{{u"KVOCompact.dll", mtLibrary, u"x"}};
    const std::vector<TEurekaCallStackEntry> inProgram{{u"Host.exe", mtMainModule, u"x"}};
    const String silent = u"Database Server Error: Silently ignore the lock.";
    struct Case {
        const char* Name;
        // Held by pointer to the base class so that each case keeps its real class; the pack
        // decides by that class.
        std::unique_ptr<Exception> E;
        std::vector<TEurekaCallStackEntry> Stack;
        bool Handled, Silent;
    };
    // The order matters in one place: an ordinary exception comes right after a silent one to show
    // that the silence is not carried over. The mark is matched in any case of letters, and it
    // silences EDbError and EDatabaseError themselves but not a class derived from EDatabaseError.
    Case cases[] = {
        {"EOSError", std::make_unique<EOSError>(u"x"), {}, false, false},
        {"ERegistryException", std::make_unique<ERegistryException>(u"x"), {}, false, false},
        {"access violation in a library", std::make_unique<EAccessViolation>(u"x"), inLibrary, false, false},
        {"access violation in the program", std::make_unique<EAccessViolation>(u"x"), inProgram, true, false},
        {"access violation without call stack", std::make_unique<EAccessViolation>(u"x"), {}, true, false},
        {"server error with the mark", std::make_unique<EDbError>(silent, 1205, u"40001", false), {}, true, true},
        {"the ordinary exception after it", std::make_unique<EConvertError>(u"x"), {}, true, false},
        {"the mark in lower case", std::make_unique<EDbError>(LowerCase(silent), 0, u"", false), {}, true, true},
        {"EDatabaseError with the mark", std::make_unique<EDatabaseError>(silent), {}, true, true},
        {"a class derived from EDatabaseError", std::make_unique<EDerivedDatabaseError>(silent), {}, true, false},
        {"server error without the mark",
         std::make_unique<EDbError>(u"Database Server Error: Deadlock", 1205, u"40001", false),
         {},
         true,
         false},
        {"a message shorter than the mark",
         std::make_unique<EDbError>(u"Database Server Error", 0, u"", false),
         {},
         true,
         false},
    };
    size_t stored = 0;
    for (Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Boxes.clear();
        Raise(*c.E, c.Stack);
        EXPECT_EQ(Pack.LastHandled(), c.Handled);
        // For an exception the pack leaves alone there is no dialog, question or row to judge.
        if (!c.Handled) continue;
        EXPECT_EQ(Pack.LastDialogShown(), !c.Silent);
        EXPECT_EQ(Boxes.size(), c.Silent ? 0u : 1u);
        // The size check above does not stop the test, so the list is tested again before its
        // first entry is read.
        if (!c.Silent && !Boxes.empty()) {
            EXPECT_EQ(Boxes[0].Text, MasterQuestion);
            EXPECT_EQ(Boxes[0].Caption, u"Save error log?");
            EXPECT_EQ(Boxes[0].Flags, unsigned(mbfYesNo | mbfIconQuestion | mbfDefButton2));
        }
        // Adds 1 for a silent case and 0 for the others, which the user declines. Three cases are
        // silent, so the loop ends with three stored rows.
        stored += c.Silent;
        EXPECT_EQ(Rows().size(), stored);
        EXPECT_FALSE(fs::exists(TempFile(ScreenshotFileName())));
    }
    // Six reports that were not silent have passed without ending the process, whereas for an
    // ordinary user the third one ends it.
    EXPECT_TRUE(ExitCodes.empty());
    // A master user who answers yes has the report stored; with the pack's freeze option nobody is
    // asked.
    Answer = idYes;
    EConvertError e(u"keep it");
    Raise(e);
    EXPECT_EQ(Rows().size(), stored + 1);
    Boxes.clear();
    // The answer goes back to No so that the fifth row can come only from a report stored without
    // asking.
    Answer = idNo;
    Pack.SetFreezeActivate(true);
    Raise(e);
    EXPECT_TRUE(Boxes.empty());
    EXPECT_EQ(Rows().size(), stored + 2);
}

TEST_F(EurekaLogHandlerTest, TheRecoveryRowsFollowThePaddedBuildLineAndTheThirdReportEndsTheProcess) {
    // An ordinary user is not asked, so all three reports are stored although Answer stays at No.
    LogIn(/*AMaster=*/false);
    TForm mainForm(nullptr);
    Application()->SetMainForm(&mainForm);
    int asked = 0;
    SetOnExceptionShowing([&](TObject* Sender) {
        EXPECT_EQ(Sender, EurekaLogHandlerInstance());
        ++asked;
    });
    for (const char16_t* m : {u"one", u"two", u"three"}) {
        Exception e(m);
        Raise(e);
    }
    EXPECT_EQ(asked, 3);
    // The first two reports are recovered from and add no code; the single 1 comes from the third.
    EXPECT_EQ(ExitCodes, std::vector<int>{1});
    EXPECT_TRUE(TerminateApplication());
    EXPECT_EQ(RecoveredCount(), 2);
    // One entry for each report. The first offers recovery and has no count yet, the second shows
    // one recovery and offers again, and the third shows two recoveries and offers none.
    const std::vector<std::vector<String>> expected = {
        {u"<TR><TD>  Try to recover? :</TD><TD>True</TD></TR>"},
        {u"<TR><TD>  Recovered # :</TD><TD>1</TD></TR>", u"<TR><TD>  Try to recover? :</TD><TD>True</TD></TR>"},
        {u"<TR><TD>  Recovered # :</TD><TD>2</TD></TR>"},
    };
    const std::vector<TRow> rows = Rows();
    ASSERT_EQ(rows.size(), 3u);
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        const std::vector<String> note = Lines(rows[i].Note);
        ASSERT_GE(note.size(), 12u);
        EXPECT_EQ(note[8].substr(0, 27), u"  0.6 Build by           : ");
        const std::vector<String> after(note.begin() + 9, note.begin() + 9 + expected[i].size());
        EXPECT_EQ(after, expected[i]);
        EXPECT_EQ(note[9 + expected[i].size()].substr(0, 27), u"  0.7 Subversion revision: ");
    }
}

TEST_F(EurekaLogHandlerTest, WhenTheHooksOwnHandlingFailsTheFallbackPageIsShown) {
    LogIn(/*AMaster=*/false);
    TForm mainForm(nullptr);
    Application()->SetMainForm(&mainForm);
    // Thrown from inside the hook's own work on the report, which sends it to the fallback page.
    SetOnExceptionShowing([](TObject*) { throw EInvalidOperation(u"handler failed"); });
    Exception e(u"boom");
    Raise(e);
    ASSERT_EQ(Previews.size(), 1u);
    ASSERT_EQ(Previews[0].size(), 3u);
    EXPECT_EQ(Previews[0][0].substr(0, 35), u"We are sorry for the inconvenience.");
    const String& callStack = Previews[0][1];
    // The message is that of the failure inside the hook, followed by the step it had reached, and
    // not the original "boom".
    EXPECT_EQ(callStack.substr(0, 45), u"Message: handler failed(State :1 Save Screens");
    EXPECT_NE(callStack.find(u"\r\nhandler failed).\r\n"), String::npos);
    EXPECT_NE(callStack.find(u"Callstack: \r\n"), String::npos);
    EXPECT_NE(callStack.find(u"Velmora information:"), String::npos);
    EXPECT_EQ(Previews[0][2], u"Strandhotellet\r\n");
    // The failure came before the row was stored, yet the screenshot file is gone and the process
    // goes on.
    EXPECT_EQ(Count(u"ErrorLog"), 0);
    EXPECT_FALSE(fs::exists(TempFile(ScreenshotFileName())));
    EXPECT_TRUE(ExitCodes.empty());
}

TEST_F(EurekaLogHandlerTest, LinksPlantedAtTheReportsFileNamesAreNotFollowed) {
    const fs::path victim = Folder / "victim.txt";
    // The unnamed stream is destroyed at the end of the statement, so the text is written and the
    // file closed before the links are made.
    std::ofstream(victim) << "keep";
    fs::create_symlink(victim, TempFile(ReportFileName));
    fs::create_symlink(victim, TempFile(ScreenshotFileName()));
    EConvertError e(u"bad value");
    TEurekaLogHandler::InvokeSilently(&e, String());
    // Writing through either link would have replaced this text. The report instead ends up in an
    // ordinary file under the link's name.
    EXPECT_EQ(ReadBytes(victim), "keep");
    EXPECT_FALSE(fs::is_symlink(TempFile(ReportFileName)));
    EXPECT_NE(ReadBytes(TempFile(ReportFileName)).find("Velmora information:"), std::string::npos);
    ASSERT_EQ(Rows().size(), 1u);
    EXPECT_EQ(Rows()[0].ScreenDump, AsBlob(ExpectedScreenshot()));
}

TEST_F(EurekaLogHandlerTest, TheReportHoldsNoPasswordOfTheLoginOrTheConnection) {
    GetStateCollection()->Clear();
    // One password comes from the connection string and the other from the login below, so the two
    // sources are covered separately. The exception's message then carries both.
    GetStateCollection()->Init(ptNormal, String(), ConnectionString() + u";Password=Db-Secret-7");
    LogIn(/*AMaster=*/false, u"Anna-Secret-1");
    EConvertError e(u"Login failed: Password=Db-Secret-7 / Anna-Secret-1");
    TEurekaLogHandler::InvokeSilently(&e, String());
    const std::vector<TRow> rows = Rows();
    ASSERT_EQ(rows.size(), 1u);
    const String report = AnsiToString(ReadBytes(TempFile(ReportFileName)));
    // The two stored columns and the file on disk are checked one by one, as each is a separate
    // copy of the report.
    for (const String& text : {rows[0].Note, rows[0].LogFile, report}) {
        EXPECT_EQ(text.find(u"Db-Secret-7"), String::npos);
        EXPECT_EQ(text.find(u"Anna-Secret-1"), String::npos);
        // Shows that the message did reach the report with both passwords masked, so the two
        // checks above do not pass merely because the text is missing.
        EXPECT_NE(text.find(u"Login failed: Password=***** / *****"), String::npos);
    }
}

}  // namespace
