// Files and folders on the real file system, in a temporary folder.
#include "platform/os/FileOps.h"
#include "platform/os/FileSystem.h"
#include "platform/os/Paths.h"
#include "platform/rtl/Exceptions.h"
#include "platform/text/AnsiCodePage.h"

#include "common/FileSizeLimit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <vector>

namespace {

class FileSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        Dir = std::filesystem::temp_directory_path() /
              ("velmora-fs-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(Dir);
        std::filesystem::create_directories(Dir);
        Root = Utf8ToString(Dir.string());
    }
    void TearDown() override { std::filesystem::remove_all(Dir); }
    std::filesystem::path Dir;
    String Root;
};

TEST_F(FileSystemTest, BackslashSeparatesAndParentsAreCreated) {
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
    w.Open(name, TFileWriter::TMode::Create, 16);
    w.Write("abc");
    EXPECT_EQ(ReadFileBytes(name), "");
    w.Write(std::string(20, 'x'));  // more than the buffer holds
    EXPECT_EQ(ReadFileBytes(name), "abc" + std::string(20, 'x'));
    w.Write("\r\n");
    w.Close();
    EXPECT_FALSE(w.IsOpen());
    EXPECT_TRUE(std::filesystem::exists(Dir / u8"Redovisning fr\u00e5n.Txt"));
    w.Open(name, TFileWriter::TMode::Append);
    w.Write("tail");
    w.Close();
    EXPECT_EQ(ReadFileBytes(name), "abc" + std::string(20, 'x') + "\r\ntail");
    w.Open(name, TFileWriter::TMode::Create);
    w.Close();
    EXPECT_EQ(ReadFileBytes(name), "");
    EXPECT_THROW(w.Write("x"), EInOutError);
}

// Bytes put together in the writer's own buffer: they count from the commit, room that would not fit
// sends the buffer out first, room larger than a block grows the buffer, and what was reserved but not
// committed is forgotten by the next reserve or write.
TEST_F(FileSystemTest, ReservedRoomCountsFromTheCommit) {
    const String name = Root + u"\\inplace.txt";
    TFileWriter w;
    w.Open(name, TFileWriter::TMode::Create, 16);
    char* p = w.Reserve(10);
    std::memcpy(p, "abcdefghij", 10);
    w.Commit(p + 4);  // "abcd"; the rest is forgotten
    p = w.Reserve(6);
    std::memcpy(p, "EFGHIJ", 6);
    w.Write("xy");  // the uncommitted room is forgotten here too
    EXPECT_EQ(ReadFileBytes(name), "");
    p = w.Reserve(12);  // 6 buffered + 12 > 16: the buffer goes out first
    EXPECT_EQ(ReadFileBytes(name), "abcdxy");
    std::memcpy(p, "0123456789AB", 12);
    w.Commit(p + 12);
    p = w.Reserve(40);  // more than a block: the buffer goes out and grows
    EXPECT_EQ(ReadFileBytes(name), "abcdxy0123456789AB");
    const std::string big(40, 'z');
    std::memcpy(p, big.data(), big.size());
    w.Commit(p + big.size());  // a full buffer goes out at the commit
    EXPECT_EQ(ReadFileBytes(name), "abcdxy0123456789AB" + big);
    p = w.Reserve(3);
    std::memcpy(p, "end", 3);
    w.Commit(p + 3);
    w.Close();
    EXPECT_EQ(ReadFileBytes(name), "abcdxy0123456789AB" + big + "end");
    EXPECT_THROW(w.Reserve(1), EInOutError);  // closed: "File not open"
}

TEST_F(FileSystemTest, ANewFileIsPrivateAndNeverMadeThroughAnEntryThatStandsThere) {
    SKIP_ON_WINDOWS("symbolic links need a privilege there, and a new file takes the folder's rights");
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
    EXPECT_EQ(ReadFileBytes(Utf8ToString(target.string())), "keep");
    EXPECT_FALSE(fs::exists(Dir / "missing.txt"));

    const String fresh = Root + u"/fresh.htm";
    TFileWriter w;
    w.Open(fresh, TFileWriter::TMode::CreateNew);
    w.Write("new");
    w.Close();
    EXPECT_EQ(ReadFileBytes(fresh), "new");
    EXPECT_EQ(fs::status(Dir / "fresh.htm").permissions() & (fs::perms::group_all | fs::perms::others_all),
              fs::perms::none);
}

TEST_F(FileSystemTest, AWriterWhoseWriteWasRefusedStaysFailedUntilItIsOpenedAgain) {
    SKIP_WITHOUT_FILE_SIZE_LIMIT();
    const String name = Root + u"\\full.Txt";
    TFileWriter w;
    w.Open(name, TFileWriter::TMode::Create, 16);
    String refused;
    {
        TFileSizeLimit disk(8);
        w.Write("0123456789");  // taken into the buffer
        try {
            w.Write("abcdefghij");  // the buffer goes out: only 8 bytes fit
            FAIL() << "the write went through";
        } catch (const EInOutError& e) {
            refused = e.Message();
        }
        ASSERT_FALSE(refused.empty());
        disk.Lift();  // room again: the bytes the writer lost stay lost, and it says so every time
        for (const auto& call :
             std::initializer_list<std::function<void()>>{[&] { w.Write("x"); }, [&] { w.Flush(); },
                                                          [&] { w.Write(std::string(40, 'y')); }, [&] { w.Close(); }}) {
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
    TFileReader missing;
    for (const String& name : {Root + u"\\none", Root + u"\\missing\\f.txt"}) {
        try {
            missing.Open(name);
            ADD_FAILURE() << U8(name);
        } catch (const EInOutError& e) {
            EXPECT_EQ(e.Message(), u"File not found") << U8(name);
        }
    }
    try {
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

// A file made beside another takes its place whole; a rename the system refuses leaves both as they were.
TEST_F(FileSystemTest, RenameFileOverReplacesTheTargetAndRefusesWithoutLosingIt) {
    const String made = Root + u"\\made.txt", kept = Root + u"\\kept.txt", folder = Root + u"\\folder";
    const auto write = [](const String& Name, const std::string& Bytes) {
        TFileWriter w;
        w.Open(Name, TFileWriter::TMode::Create);
        w.Write(Bytes);
        w.Close();
    };
    write(made, "new");
    write(kept, "old");
    EXPECT_FALSE(RenameFile(made, kept));
    EXPECT_EQ(ReadFileBytes(kept), "old");
    EXPECT_TRUE(RenameFileOver(made, kept));
    EXPECT_FALSE(FileExists(made));
    EXPECT_EQ(ReadFileBytes(kept), "new");

    EXPECT_FALSE(RenameFileOver(made, kept)) << "no such file";
    EXPECT_EQ(ReadFileBytes(kept), "new");
    ASSERT_TRUE(CreateDir(folder));
    EXPECT_FALSE(RenameFileOver(kept, folder)) << "a folder is not replaced";
    EXPECT_EQ(ReadFileBytes(kept), "new");
    EXPECT_TRUE(DirectoryExists(folder));
}

// Two programs appending to one daily log: each write lands after the other's, nothing is refused and
// no line is lost.
TEST_F(FileSystemTest, TwoWritersAppendingToOneFileBothKeepEveryLine) {
    const String name = Root + u"\\daily.log";
    TFileWriter first, second;
    first.Open(name, TFileWriter::TMode::Append);
    second.Open(name, TFileWriter::TMode::Append);
    for (int i = 0; i < 3; ++i) {
        first.Write("first " + std::to_string(i) + "\r\n");
        first.Flush();
        second.Write("second " + std::to_string(i) + "\r\n");
        second.Flush();
    }
    first.Close();
    second.Close();
    EXPECT_EQ(ReadFileBytes(name), "first 0\r\nsecond 0\r\nfirst 1\r\nsecond 1\r\nfirst 2\r\nsecond 2\r\n");
}

// While the library holds a file open the exclusive test sees it in use; its name can still be renamed
// and deleted, on both systems.
TEST_F(FileSystemTest, AnOpenFileIsInUseButCanBeRenamedAndDeleted) {
    const String a = Root + u"\\a.txt", b = Root + u"\\b.txt";
    TFileWriter w;
    w.Open(a, TFileWriter::TMode::Create);
    EXPECT_TRUE(OsFiles::CanOpen(a, false, false));
    EXPECT_FALSE(OsFiles::CanOpen(a, true, true));
    {
        TFileReader r;
        w.Write("kept");
        w.Close();
        EXPECT_TRUE(OsFiles::CanOpen(a, true, true));
        r.Open(a);
        EXPECT_FALSE(OsFiles::CanOpen(a, false, true));
        EXPECT_TRUE(RenameFile(a, b));
        char got[8] = {};
        EXPECT_EQ(r.Read(got, sizeof got), 4u);
        EXPECT_EQ(std::string(got), "kept");
        EXPECT_TRUE(DeleteFile(b));
    }
    EXPECT_FALSE(FileExists(a));
    EXPECT_FALSE(FileExists(b));
}

// Names are matched by their own (long) names: "*.txt" never lists "b.txtx", whose short name on
// Windows would match. Letter case follows each system's file names.
TEST_F(FileSystemTest, ListingMatchesTheNamesThemselves) {
    for (const char* name : {"a.txt", "b.txtx", "c.txt.bak", "d.tx", "longer name.txt"}) {
        TFileWriter w;
        w.Open(Root + u"\\" + Utf8ToString(name), TFileWriter::TMode::Create);
        w.Close();
    }
    std::vector<String> names;
    for (const auto& e : OsFiles::FindEntries(Root + u"\\*.txt")) names.push_back(e.Name);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<String>{u"a.txt", u"longer name.txt"}));
    names.clear();
    for (const auto& e : OsFiles::FindEntries(Root + u"\\?.tx*")) names.push_back(e.Name);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<String>{u"a.txt", u"b.txtx", u"c.txt.bak", u"d.tx"}));
    EXPECT_EQ(OsFiles::FindEntries(Root + u"\\*.*").size(), 5u);
}

TEST_F(FileSystemTest, AUniqueFileKeepsTheWholePrefix) {
    uint32_t error = 0;
    const String one = OsFiles::CreateUniqueFile(Root, u"velmora-export", error);
    const String two = OsFiles::CreateUniqueFile(Root, u"velmora-export", error);
    ASSERT_FALSE(one.empty()) << error;
    ASSERT_FALSE(two.empty()) << error;
    EXPECT_NE(one, two);
    for (const String& made : {one, two}) {
        EXPECT_TRUE(FileExists(made));
        EXPECT_EQ(ExtractFileName(made).substr(0, 14), u"velmora-export") << U8(made);
    }
    error = 0;
    EXPECT_TRUE(OsFiles::CreateUniqueFile(Root + u"\\missing", u"x", error).empty());
    EXPECT_NE(error, 0u);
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
    EXPECT_EQ(StringToAnsi(u"a\u4e2db"), "a?b");
    EXPECT_EQ(StringToAnsi(u"a\x0d\x0a"), "a\r\n");
}

// The export files' bytes for one customer are the same on both systems: a character the code page
// lacks is one "?", never a look-alike, and so is a character beyond the Basic Multilingual Plane (a
// pair of code units) or half of one.
TEST(AnsiCodePageTest, EachCharacterTheCodePageLacksIsOneQuestionMark) {
    if (GetAnsiCodePage() != u"windows-1252") GTEST_SKIP() << "the code page here is " << U8(GetAnsiCodePage());
    const struct {
        const char16_t* text;
        const char* bytes;
    } cases[] = {
        {u"\u0141\u00f3d\u017a", "?\xf3"
                                 "d?"},  // Ł is not "L", ź is not "z"; ó is there
        {u"K\u0101rlis", "K?rlis"},      // ā is not "a"
        {u"\u03a9 \u2126", "? ?"},       // Ω and the ohm sign are not "O"
        {u"\u00bd \u2153", "\xbd ?"},    // ½ is there, ⅓ is not "1/3"
        {u"x\U0001F600y", "x?y"},        // one "?" for a pair of code units
        {u"x\U0001F600\U0001F600", "x??"},
        {u"\xd83dz", "?z"},  // a lone high surrogate
        {u"z\xde00", "z?"},  // a lone low surrogate
    };
    for (const auto& c : cases) EXPECT_EQ(StringToAnsi(c.text), c.bytes) << U8(c.text);
}

}  // namespace
