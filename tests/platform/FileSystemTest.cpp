// Files and folders on the real file system, in a temporary folder.
#include "platform/os/FileSystem.h"
#include "platform/os/Paths.h"
#include "platform/rtl/Exceptions.h"
#include "platform/text/AnsiCodePage.h"

#include "common/FileSizeLimit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace {

// Each test works in its own folder, named after the random seed and the test name; Root holds the
// same path as Dir in the String form that the functions under test take.
class FileSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        Dir = std::filesystem::temp_directory_path() /
              ("velmora-fs-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // The same seed and test name give the same folder again, so what an interrupted run left
        // behind is removed first.
        std::filesystem::remove_all(Dir);
        std::filesystem::create_directories(Dir);
        Root = Utf8ToString(Dir.string());
    }
    void TearDown() override { std::filesystem::remove_all(Dir); }
    std::filesystem::path Dir;
    String Root;
};

TEST_F(FileSystemTest, BackslashSeparatesAndParentsAreCreated) {
    // The path mixes the system's own separators in Root with backslashes after it; the check
    // through std::filesystem proves that real nested folders arise, not one folder with
    // backslashes in its name.
    const String deep = Root + u"\\a\\b\\c";
    EXPECT_TRUE(ForceDirectories(deep));
    EXPECT_TRUE(std::filesystem::is_directory(Dir / "a" / "b" / "c"));
    EXPECT_TRUE(DirectoryExists(deep));
    EXPECT_TRUE(ForceDirectories(deep));  // existing is fine
    EXPECT_THROW(ForceDirectories(String()), EInOutError);
}

TEST_F(FileSystemTest, WriterBuffersUntilFlushAndCloseAndAppends) {
    const String name = Root + u"\\Redovisning fr\u00e5n.Txt";
    TFileWriter w;
    // The 16-byte buffer is small so that the next writes show when bytes reach the disk: 3 bytes
    // stay in memory, and 20 more cannot fit, so all 23 are in the file without a Flush.
    w.Open(name, TFileWriter::TMode::Create, 16);
    w.Write("abc");
    EXPECT_EQ(ReadFileBytes(name), "");
    w.Write(std::string(20, 'x'));  // more than the buffer holds
    EXPECT_EQ(ReadFileBytes(name), "abc" + std::string(20, 'x'));
    // These two bytes fit the buffer again; Close is what writes them.
    w.Write("\r\n");
    w.Close();
    EXPECT_FALSE(w.IsOpen());
    EXPECT_TRUE(std::filesystem::exists(Dir / "Redovisning fr\xc3\xa5n.Txt"));
    w.Open(name, TFileWriter::TMode::Append);
    w.Write("tail");
    w.Close();
    EXPECT_EQ(ReadFileBytes(name), "abc" + std::string(20, 'x') + "\r\ntail");
    // Create on an existing file empties it even when nothing is written.
    w.Open(name, TFileWriter::TMode::Create);
    w.Close();
    EXPECT_EQ(ReadFileBytes(name), "");
    EXPECT_THROW(w.Write("x"), EInOutError);
}

TEST_F(FileSystemTest, ANewFileIsPrivateAndNeverMadeThroughAnEntryThatStandsThere) {
    namespace fs = std::filesystem;
    const fs::path target = Dir / "target.txt";
    {
        TFileWriter w;
        w.Open(Utf8ToString(target.string()), TFileWriter::TMode::Create);
        w.Write("keep");
        w.Close();
    }
    fs::create_symlink(target, Dir / "link.htm");
    fs::create_symlink(Dir / "missing.txt", Dir / "dangling.htm");
    // CreateNew must refuse a link to a file, a link to nothing and a plain file alike, with one
    // message.
    for (const char* name : {"link.htm", "dangling.htm", "target.txt"}) {
        SCOPED_TRACE(name);
        TFileWriter w;
        try {
            w.Open(Utf8ToString((Dir / name).string()), TFileWriter::TMode::CreateNew);
            ADD_FAILURE() << "opened";
        } catch (const EInOutError& e) {
            EXPECT_EQ(e.Message(), u"File access denied");
        }
    }
    // The refused opens neither emptied the link's target nor created the missing file through the
    // dangling link.
    EXPECT_EQ(ReadFileBytes(Utf8ToString(target.string())), "keep");
    EXPECT_FALSE(fs::exists(Dir / "missing.txt"));

    const String fresh = Root + u"/fresh.htm";
    TFileWriter w;
    w.Open(fresh, TFileWriter::TMode::CreateNew);
    w.Write("new");
    w.Close();
    EXPECT_EQ(ReadFileBytes(fresh), "new");
    // Group and others get no permission bits at all; the owner's bits are not checked.
    EXPECT_EQ(fs::status(Dir / "fresh.htm").permissions() & (fs::perms::group_all | fs::perms::others_all),
              fs::perms::none);
}

TEST_F(FileSystemTest, AWriterWhoseWriteWasRefusedStaysFailedUntilItIsOpenedAgain) {
    const String name = Root + u"\\full.Txt";
    TFileWriter w;
    w.Open(name, TFileWriter::TMode::Create, 16);
    String refused;
    {
        TFileSizeLimit disk(8);
        w.Write("0123456789");  // taken into the buffer
        try {
            // 10 bytes wait in the 16-byte buffer; 10 more would make 20, so the buffer goes out
            // first and the limit cuts it at 01234567.
            w.Write("abcdefghij");  // the buffer goes out: only 8 bytes fit
            FAIL() << "the write went through";
        } catch (const EInOutError& e) {
            refused = e.Message();
        }
        ASSERT_FALSE(refused.empty());
        disk.Lift();  // room again: the bytes the writer lost stay lost, and it says so every time
        // Space is back, yet each call must raise the first message again, even a write that would
        // fit the buffer; otherwise a caller could take a file with a hole for a complete one.
        for (const auto& call : std::initializer_list<std::function<void()>>{
                 [&] { w.Write("x"); }, [&] { w.Flush(); }, [&] { w.Write(std::string(40, 'y')); }, [&] { w.Close(); }}) {
            try {
                call();
                ADD_FAILURE() << "a call on the failed writer went through";
            } catch (const EInOutError& e) {
                EXPECT_EQ(e.Message(), refused);
            }
        }
    }
    EXPECT_FALSE(w.IsOpen());  // the failed close closed the file all the same
    EXPECT_EQ(ReadFileBytes(name), "01234567");
    // Opening clears the failure; Append goes on behind the 8 bytes that reached the disk, so 89
    // completes the ten digits.
    w.Open(name, TFileWriter::TMode::Append);  // a new file starts sound
    w.Write("89");
    w.Close();
    EXPECT_EQ(ReadFileBytes(name), "0123456789");
}

TEST_F(FileSystemTest, FailuresRaiseWithTheLibraryTexts) {
    TFileWriter w;
    try {
        w.Open(Root + u"\\missing\\f.txt", TFileWriter::TMode::Create);
        FAIL();
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.Message(), u"File not found");
    }
    try {
        // A folder stands at this path, so opening gives the access text rather than the not-found
        // text.
        w.Open(Root, TFileWriter::TMode::Create);  // a folder
        FAIL();
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.Message(), u"File access denied");
    }
    TFileReader r;
    EXPECT_THROW(r.Open(Root + u"\\none"), EInOutError);
}

TEST_F(FileSystemTest, ReaderGivesLinesWithoutTheirEnds) {
    const String name = Root + u"\\lines";
    TFileWriter w;
    w.Open(name, TFileWriter::TMode::Create);
    // Both line ends are accepted in one file, and the last line counts although no line end
    // follows it.
    w.Write("one\r\ntwo\nthree");
    w.Close();
    TFileReader r;
    r.Open(name);
    std::string line;
    std::vector<std::string> lines;
    while (r.ReadLine(line)) lines.push_back(line);
    EXPECT_EQ(lines, (std::vector<std::string>{"one", "two", "three"}));
}

TEST_F(FileSystemTest, DeleteAndRename) {
    const String a = Root + u"\\a.txt", b = Root + u"\\b.txt";
    TFileWriter w;
    w.Open(a, TFileWriter::TMode::Create);
    w.Close();
    EXPECT_TRUE(FileExists(a));
    EXPECT_TRUE(RenameFile(a, b));
    EXPECT_FALSE(FileExists(a));
    EXPECT_TRUE(DeleteFile(b));
    EXPECT_FALSE(DeleteFile(b));
}

TEST(PathsTest, ProgramModuleAndCurrentFolder) {
    EXPECT_FALSE(HostProgramPath().empty());
    EXPECT_EQ(ThisModulePath(), HostProgramPath());  // linked into the test program
    EXPECT_EQ(Utf8ToString(std::filesystem::current_path().string()), GetCurrentDir());
    EXPECT_EQ(ExtractFileDir(u"C:\\Prog\\Host.exe"), u"C:\\Prog");
    EXPECT_EQ(ExtractFileName(u"/usr/bin/host"), u"host");
}

TEST(AnsiCodePageTest, Windows1252RoundTripAndUnmappable) {
    EXPECT_EQ(StringToAnsi(u"fr\u00e5n \u20ac"), "fr\xe5n \x80");
    EXPECT_EQ(AnsiToString("fr\xe5n \x80"), u"fr\u00e5n \u20ac");
    // U+4E2D has no place in Windows-1252 and becomes a question mark; the euro sign above does
    // have one, byte 80 hex.
    EXPECT_EQ(StringToAnsi(u"a\u4e2db"), "a?b");
    EXPECT_EQ(StringToAnsi(u"a\x0d\x0a"), "a\r\n");
}

}  // namespace
