// The daily log's file, line layout and clean-up, the wait and the small string routines.
#include "common/TempFolder.h"
#include "foundation/FileLog.h"
#include "platform/os/MessagePump.h"
#include "platform/ui/MessageBox.h"

#include <gtest/gtest.h>

namespace {

class FileLogTest : public TempFolderTest {};

// The fixture's clock starts 9 ms into 07:05:03 and is moved on by 250, so the lines read ,9 and
// ,259: milliseconds are written without leading zeros. The file is compared byte by byte to fix
// the tabs and the line ends as well.
TEST_F(FileLogTest, WriteLogAppendsOneLinePerCallToTheDaysFile) {
    WriteLog(u"Error : Cannot write KVO Invoice Line. - File not open");
    TestClock().Advance(250);
    WriteLog(u"plain");
    // The name is the day, the host program's base name and the ending, so each host writes its
    // own file per day.
    const auto file = Folder / "Logs" / ("20141231." + U8(ExtractExeBaseName(HostProgramPath())) + ".Txt");
    ASSERT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(ReadBytes(file), "- 07:05:03,9\tError \t: Cannot write KVO Invoice Line. - File not open\r\n"
                               "- 07:05:03,259\tplain\r\n");
}

// Only the first colon gets a tab in front, which sets the leading word apart as a column. Control
// characters become their decimal code in brackets, with at least two digits, so a message cannot
// break into two log lines; the tab is let through.
TEST(FileLogLineTest, ColonGetsATabAndControlCharactersAreEscaped) {
    struct Case {
        const char16_t* message;
        const char16_t* text;
    } cases[] = {
        {u"no colon", u"no colon"},   {u"a:b", u"a\t:b"},
        {u"x: y: z", u"x\t: y: z"},   {u"one\r\ntwo", u"one[13][10]two"},
        {u"tab\there", u"tab\there"}, {u"\x01", u"[01]"},
        {u"\u010d", u"\u010d"},  // code 269: its low byte is below 32, the character is not
    };
    for (const auto& c : cases) EXPECT_EQ(LogLineText(c.message), c.text) << U8(c.message);
}

// The name given is not used as a folder: without a separator in it the log goes to Logs under the
// current folder.
TEST_F(FileLogTest, FolderWithoutSeparatorBecomesCurrentFolderLogs) {
    WriteLogFile(u"plainname", u"Host", u"m", 360);
    EXPECT_TRUE(std::filesystem::exists(Folder / "Logs" / "20141231.Host.Txt"));
}

// The box names the folder; the daily log's own folder is named as the platform writes paths.
TEST_F(FileLogTest, FolderThatCannotBeCreatedShowsABoxAndWritesNothing) {
    // Puts in a box handler that notes the text and answers OK, so no real box waits for a click.
    // The handler refers to a local variable and must be replaced before this returns.
    const auto shownBy = [](auto&& Write) {
        String shown;
        auto previous = SetMessageBoxHandler([&](const String& text, const String&, unsigned) {
            shown = text;
            return static_cast<int>(idOK);
        });
        Write();
        SetMessageBoxHandler(previous);
        return shown;
    };
    { std::ofstream(Folder / "blocker") << "x"; }
    // A plain file stands where the parent folder should be, so the folder cannot be created.
    const String shown = shownBy([&] { WriteLogFile(Root() + u"\\blocker\\Logs", u"Host", u"m", 360); });
    // Searching backwards from position 0 can only match at the start, so this is a test for the
    // opening words.
    EXPECT_EQ(shown.rfind(u" Cannot Create Logfile! ", 0), 0u) << U8(shown);
    { std::ofstream(Folder / "Logs") << "x"; }
    // Here the plain file has the name of the Logs folder itself.
    EXPECT_EQ(shownBy([] { WriteLog(u"m"); }),
              u" Cannot Create Logfile! Unable to create directory " + Root() + PathDelim + u"Logs");
}

TEST_F(FileLogTest, DeleteOldLogFilesRemovesTheOldDaysOnly) {
    const auto logs = Folder / "Logs";
    std::filesystem::create_directories(logs);
    // 360 kept days: day 361 back from 2014-12-31 is 2014-01-04, day 360 back 2014-01-05; day 720 back 2013-01-10.
    const char* names[] = {"20140104.Host.Txt",    "20140104.Host.RS232.Txt", "20140104.Host",
                           "20130110.Host.WakeUp", "20140105.Host.Txt",       "20140104.Other.Txt"};
    for (const char* n : names) std::ofstream(logs / n) << "x";
    // Zero and negative numbers of days delete nothing instead of everything. With 720 the file of
    // 2014-01-04 is only 361 days old and stays.
    for (int keep : {0, -3, 720}) {
        DeleteOldLogFiles(Root() + u"\\Logs", u"Host", keep);
        EXPECT_TRUE(std::filesystem::exists(logs / "20140104.Host.Txt")) << keep;
    }
    // Now 361 days is one too many and 360 is just kept. The host's files go whatever follows the
    // name, or with nothing after it, while another host's file of the same old day stays.
    DeleteOldLogFiles(Root() + u"\\Logs", u"Host", 360);
    EXPECT_FALSE(std::filesystem::exists(logs / "20140104.Host.Txt"));
    EXPECT_FALSE(std::filesystem::exists(logs / "20140104.Host.RS232.Txt"));
    EXPECT_FALSE(std::filesystem::exists(logs / "20140104.Host"));
    EXPECT_FALSE(std::filesystem::exists(logs / "20130110.Host.WakeUp"));
    EXPECT_TRUE(std::filesystem::exists(logs / "20140105.Host.Txt"));
    EXPECT_TRUE(std::filesystem::exists(logs / "20140104.Other.Txt"));
}

TEST_F(FileLogTest, DelayRunsRoundsOfTenMillisecondsWithMessages) {
    int pumped = 0;
    // The hook counts into a local variable, so the previous one is put back at the end of the
    // test.
    auto previous = SetMessagePumpHook([&] { ++pumped; });
    Delay(750);
    EXPECT_EQ(pumped, 75);  // the 76th round would come after 750 ms
    EXPECT_EQ(TestClock().SleptMs(), 750u);
    pumped = 0;
    Delay(5);
    EXPECT_EQ(pumped, 0);
    // Past midnight the time of day falls back and every round runs.
    TestClock().Set(EncodeDate(2014, 12, 31) + EncodeTime(23, 59, 59, 995));
    const uint64_t before = TestClock().SleptMs();
    Delay(125);
    EXPECT_EQ(TestClock().SleptMs() - before, 120u);
    SetMessagePumpHook(previous);
}

TEST_F(FileLogTest, DelayEndsEarlyWhenTheClockRunsAhead) {
    struct TJumpyClock : TManualClock {
        using TManualClock::TManualClock;
        // Each round of 10 ms moves this clock by 100 ms. After seven rounds 700 ms have passed
        // and after eight 800, which is beyond 750, so the wait stops there and not after 75
        // rounds.
        void Sleep(uint32_t ms) override { TManualClock::Sleep(ms * 10); }
    } clock(EncodeTime(12, 0, 0, 0));
    // Puts this clock in place of the fixture's until the end of the test.
    TClockScope scope(clock);
    Delay(750);
    EXPECT_EQ(clock.SleepCalls(), 8);
}

TEST(FileLogHelpersTest, NamesAndCuts) {
    // The folder is cut off at either kind of slash and the name at its first dot, so "v2" goes
    // too.
    EXPECT_EQ(ExtractExeBaseName(u"C:\\Prog\\Host.v2.exe"), u"Host");
    EXPECT_EQ(ExtractExeBaseName(u"/usr/bin/kvo-host"), u"kvo-host");
    EXPECT_EQ(ExtractExeBaseName(u"Host"), u"Host");
    EXPECT_EQ(LeftStr(u"abc", 0), u"");
    EXPECT_EQ(LeftStr(u"abc", 5), u"abc");
    EXPECT_EQ(RightStr(u"abc", 2), u"bc");
    EXPECT_EQ(RightStr(u"abc", 9), u"abc");
    // Positions count from 1 and both ends belong to the range: 2 to 4 is "bcd". An end past the
    // text is cut, and an end before the start gives an empty text.
    EXPECT_EQ(CopyRange(u"abcdef", 2, 4), u"bcd");
    EXPECT_EQ(CopyRange(u"abcdef", 5, 99), u"ef");
    EXPECT_EQ(CopyRange(u"abcdef", 4, 3), u"");
    // The inserted text is not searched again, or replacing "a" by "aa" would never end. An empty
    // search text leaves everything as it is.
    EXPECT_EQ(ReplaceAll(u"aaa", u"a", u"aa"), u"aaaaaa");
    EXPECT_EQ(ReplaceAll(u"abcabc", u"bc", u""), u"aa");
    EXPECT_EQ(ReplaceAll(u"abc", u"", u"x"), u"abc");
    EXPECT_EQ(ReplaceDoubleQuotes(u"= \"0\""), u"= '0'");
    // Days are added, not a month: 16 reach the end of January and 14 more give 14 February.
    EXPECT_EQ(AddDate(30, EncodeDate(2014, 1, 15)), EncodeDate(2014, 2, 14));
    EXPECT_EQ(NullToZero(5), 5);
    // Only Null is replaced, by an integer 0; any other value passes through, even the text "7a",
    // which is no number.
    EXPECT_EQ(NullToZero(Variant::Null()).VarType(), varInteger);
    EXPECT_EQ(VarToStr(NullToZero(Variant::Null())), u"0");
    EXPECT_EQ(VarToStr(NullToZero(Variant(u"7a"))), u"7a");
    EXPECT_EQ(NullToEmptyStr(Variant::Null()), u"");
    EXPECT_EQ(NullToEmptyStr(Variant(12)), u"12");
}

}  // namespace
