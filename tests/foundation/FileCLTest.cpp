/*
 * Exercises the file, path and process helpers of TFileCL and TWin32CL against the real file
 * system and real shell commands. Paths go in as Strings, mostly in backslash form, and the
 * outcome is checked independently through std::filesystem. Tests on the FileCLFiles fixture work
 * inside a temporary folder, while the plain tests need none or tidy up after themselves. Those
 * that depend on POSIX shells or path forms are skipped on Windows.
 */
#include "common/TargetSkips.h"
#include "foundation/FileCL.h"
#include "foundation/Win32CL.h"

#include "platform/os/FileSystem.h"

#include "common/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Bridges the two path worlds here: std::filesystem on the test's side, String on the side of the
// helpers.
String Native(const fs::path& P) { return Utf8ToString(P.string()); }

class FileCLFiles : public TempFolderTest {};

TEST(FileCL, ExtractFilePathStripDots) {
    struct Case {
        const char16_t* In;
        const char16_t* Out;
    } Cases[] = {
        {u"a\\.\\b\\..\\c\\file.txt", u"a\\c\\"},
        {u"x/y/../z/f", u"x\\z\\"},
        {u"c:\\one\\two\\..\\..\\three\\f", u"c:\\three\\"},
        {u"..\\a\\f", u"..\\a\\"},        // nothing before the "..": left in place
        {u"b\\..\\c\\f", u"b\\..\\c\\"},  // no "\" before the folder name either
        {u"\\..\\a\\f", u"\\..\\a\\"},
        {u"file.txt", u""},
        {u"r\\.\\.\\s\\f", u"r\\s\\"},
    };
    for (const auto& C : Cases) EXPECT_EQ(TFileCL::ExtractFilePathStripDots(C.In), C.Out) << U8(C.In);
}

TEST(FileCL, BuildFullPathUnderTheHostFolder) {
    // The process id keeps runs at the same time from sharing the folder, which lies beside the
    // host program and not in a temporary one.
    const String Name = u"BuildFullPathTest" + IntToStr(getpid());
    const String Got = TFileCL::BuildFullPath(String(), u"\\" + Name, false);
    // The path comes back with a closing "\", and the folder has been created by the call.
    EXPECT_EQ(Got, TFileCL::AppPath() + u"\\" + Name + u"\\");
    EXPECT_TRUE(DirectoryExists(Got));
    // The empty setup path falls to the default path.
    EXPECT_EQ(TFileCL::BuildFullPath(Name, String(), false), Got);
    // With neither path given there is nothing to build, and the answer is an empty text.
    EXPECT_EQ(TFileCL::BuildFullPath(String(), String(), false), u"");
    fs::remove(U8(TFileCL::AppPath() + u"/" + Name));
}

TEST_F(FileCLFiles, BuildFullPathFallsBackOnceToTheDefault) {
    SKIP_ON_WINDOWS("a name with two leading backslashes names a network share there");
    const fs::path Blocker = Folder / "file";
    std::ofstream(Blocker) << "x";
    // A network form under a plain file cannot be created.
    const String Bad = u"\\\\" + Native(Blocker).substr(1) + u"\\sub";
    const String Good = u"\\\\" + Native(Folder).substr(1) + u"\\good";
    // The second argument is tried first and the first is the fallback. Bad lies under a plain
    // file, so Good is created and returned; when both fail the result is empty.
    EXPECT_EQ(TFileCL::BuildFullPath(Good, Bad, false), Good + u"\\");
    EXPECT_EQ(TFileCL::BuildFullPath(Bad + u"2", Bad, false), u"");
    EXPECT_EQ(TFileCL::BuildFullPath(Good, Bad, true), u"");  // once: no fallback
    // With an extension that can be made, and one that cannot (under the plain file).
    EXPECT_EQ(TFileCL::BuildFullPath(String(), Good, u"ext"), Good + u"\\ext\\");
    std::ofstream(Folder / "good" / "plain") << "x";
    // If the extension cannot be made, the base path is still returned without it, so a caller
    // cannot take the result as proof that the extension exists.
    EXPECT_EQ(TFileCL::BuildFullPath(String(), Good, u"plain\\x"), Good + u"\\");
}

TEST_F(FileCLFiles, FileSizeIsSixtyFourBitAndMissingIsMinusOne) {
    EXPECT_EQ(TFileCL::FileSize(Native(Folder / "none")), -1);
    const fs::path Big = Folder / "big";
    { std::ofstream(Big) << ""; }
    // Five thousand million is beyond 32 bits: a size cut to 32 bits would read 705,032,704. The
    // stream above is closed at the end of its block, so the file is there to be resized.
    fs::resize_file(Big, 5'000'000'000ull);  // sparse
    EXPECT_EQ(TFileCL::FileSize(Native(Big)), 5'000'000'000ll);
    EXPECT_TRUE(TFileCL::FileExists(Native(Big)));
    EXPECT_FALSE(TFileCL::FileExists(String()));
    // A missing file counts as not in use, so FileInUse cannot serve as a test for existence.
    EXPECT_FALSE(TFileCL::FileInUse(Native(Folder / "none")));
    EXPECT_FALSE(TFileCL::FileInUse(Native(Big)));
    EXPECT_NE(TFileCL::FileAge(Native(Big)), -1);
    EXPECT_EQ(TFileCL::FileAge(Native(Folder / "none")), -1);
}

// The file is created and not merely named, so a second call cannot be given the same name. The
// ending asked for is part of the created name, and a missing folder raises instead of giving an
// unusable name.
TEST_F(FileCLFiles, TmpFileNameIsAFileThisCallCreated) {
    const String A = TFileCL::GetTmpFileName(u".xml", Native(Folder));
    const String B = TFileCL::GetTmpFileName(u".xml", Native(Folder));
    EXPECT_NE(A, B);
    EXPECT_TRUE(FileExists(A));
    EXPECT_EQ(A.substr(A.size() - 4), u".xml");
    EXPECT_NE(A.find(u"uis"), String::npos);
    size_t Files = 0;
    for (auto& E : fs::directory_iterator(Folder)) Files += E.is_regular_file();
    EXPECT_EQ(Files, 2u);  // nothing left behind under another name
    EXPECT_THROW(TFileCL::GetTmpFileName(u".x", Native(Folder / "missing")), Exception);
}

// The steps build on each other: each one works on the files the steps before have left, so their
// order and the counts belong together.
TEST_F(FileCLFiles, CopyMoveAndSearch) {
    std::ofstream(Folder / "a.txt") << "a";
    std::ofstream(Folder / "b.txt") << "b";
    fs::create_directories(Folder / "sub" / "deep");
    std::ofstream(Folder / "sub" / "deep" / "c.txt") << "c";
    const String Root = Native(Folder);

    TStringList Found;
    EXPECT_TRUE(TFileCL::FileSearch(Root, u"c.txt", true, Found, true));
    ASSERT_EQ(Found.GetCount(), 1);
    EXPECT_EQ(Found.Get(0), Root + u"\\sub\\deep\\c.txt");

    // The last argument allows overwriting. The first copy finds no targets, the second fails
    // because they now exist, and the third replaces them.
    EXPECT_TRUE(TFileCL::CopyFiles(Root + u"\\*.txt", Root + u"\\sub", false));
    EXPECT_TRUE(fs::exists(Folder / "sub" / "a.txt"));
    EXPECT_FALSE(TFileCL::CopyFiles(Root + u"\\*.txt", Root + u"\\sub", false));  // targets exist
    EXPECT_TRUE(TFileCL::CopyFiles(Root + u"\\*.txt", Root + u"\\sub", true));
    // The source may be a single name as well as a mask, and the target is the folder that
    // receives it.
    EXPECT_TRUE(TFileCL::MoveFiles(Root + u"\\a.txt", Root + u"\\sub\\deep"));
    EXPECT_FALSE(fs::exists(Folder / "a.txt"));

    std::vector<String> Processed;
    TFileCL::ProcessFilesRecursively(Root, [&](const String& F) { Processed.push_back(F); });
    EXPECT_EQ(Processed.size(), 5u);  // b; sub: a, b; sub/deep: c, a
    TStringList Hits;
    // The hits are read from the list: the call returns false here although it has entered all
    // five files.
    EXPECT_FALSE(TFileCL::ScanFolder(Root, u"*.txt", Hits, true));
    EXPECT_EQ(Hits.GetCount(), 5);

    // The new name carries no folder, and the file stays in the one it was in.
    EXPECT_TRUE(TFileCL::RenameFiles(Root + u"\\b.txt", u"renamed.txt"));
    EXPECT_TRUE(fs::exists(Folder / "renamed.txt"));
    // The folder still holds files and a subfolder at this point, so this covers removal of a
    // whole tree.
    EXPECT_TRUE(TFileCL::DeleteFolder(Root + u"\\sub", false));
    EXPECT_FALSE(fs::exists(Folder / "sub"));
}

TEST(FileCL, RunningPrograms) {
    SKIP_ON_WINDOWS("the programs run here are POSIX shell commands");
    // Exit codes 0 and 1 pass as success in these calls, 3 does not.
    EXPECT_TRUE(TFileCL::ExecuteAndWait(u"/bin/sh", u"-c true", 1, false));
    EXPECT_TRUE(TFileCL::ExecuteAndWait(u"/bin/sh", u"-c 'exit 1'", 1, true));
    EXPECT_FALSE(TFileCL::ExecuteAndWait(u"/bin/sh", u"-c 'exit 3'", 1, true));
    // A program that cannot start is no success, whatever the document.
    EXPECT_FALSE(TFileCL::ExecuteAndWait(u"/nonexistent/mail.eml", String(), 1, true));

    // Starts at -1 so that a code never filled in would show.
    int Code = -1;
    // True means that the command ran; how it ended is told by Code alone. "exit" is a shell word
    // and no program, so the command has to pass through a shell.
    EXPECT_TRUE(TFileCL::WinExecAndWait32(u"exit 7", 0, Code, 0));
    EXPECT_EQ(Code, 7);

    // A long command runs whole: the last word decides the exit code.
    const String Long = u"test " + String(600, u'x') + u" = " + String(600, u'x') + u" && exit 4";
    // The command is 1218 characters long. Cut anywhere before its last part, it would end with
    // the code of "test" or a syntax error and not with 4.
    EXPECT_TRUE(TFileCL::ExecuteDosCommandAndWait(Long, true, Code, 0));
    EXPECT_EQ(Code, 4);

    String Out;
    // Both output streams land in the one text, in the order written, and the line feed is not
    // widened to a carriage return and line feed.
    EXPECT_TRUE(TFileCL::ExecuteWithDOSOutput(u"printf 'one\\ntwo' ; printf ' err' 1>&2", Out));
    EXPECT_EQ(Out, u"one\ntwo err");
}

TEST(Win32CL, TerminalAndNames) {
    // A given name is returned untouched, small letters and space included; only the empty one is
    // replaced by the machine's own, in capitals.
    EXPECT_EQ(TWin32CL::GetTerminal(u"kasse 3"), u"kasse 3");
    const String Own = TWin32CL::GetTerminal(String());
    EXPECT_FALSE(Own.empty());
    EXPECT_EQ(Own, UpperCase(Own));
    EXPECT_FALSE(TWin32CL::GetCompName().empty());
    EXPECT_FALSE(TWin32CL::GetModuleName().empty());
#ifdef _WIN32
    EXPECT_EQ(TWin32CL::TempPath().back(), u'\\');
#else
    EXPECT_EQ(TWin32CL::TempPath().back(), u'/');
#endif
}

// A file without version data gives zeros and empty texts, not an exception.
TEST_F(FileCLFiles, FileVersionOfAPlainFileIsZero) {
    std::ofstream(Folder / "plain") << "x";
    const TVersionNumber V = TWin32CL::GetFileVersion(Native(Folder / "plain"));
    EXPECT_EQ(V.V1 + V.V2 + V.V3 + V.V4, 0);
    EXPECT_TRUE(V.Comments.empty());
    EXPECT_TRUE(V.SubVersionRevision.empty());
}

TEST_F(FileCLFiles, WriteAccessIsProbedForReal) {
    // The file asked about need not exist: the answer comes from trying to write in its folder, so
    // a missing folder means no access.
    EXPECT_TRUE(TWin32CL::HasWriteAccess(Native(Folder / "x.ini")));
    EXPECT_FALSE(TWin32CL::HasWriteAccess(Native(Folder / "missing" / "x.ini")));
    EXPECT_TRUE(fs::is_empty(Folder));  // the probe is gone again
}

TEST(Win32CL, UnknownWindowGivesAnEmptyProcessEntry) {
    const TProcessEntry E = TWin32CL::ProcessEntryFromHandle(0);
    EXPECT_EQ(E.ProcessId, 0u);
    EXPECT_TRUE(E.ExeFile.empty());
}

TEST(Win32CL, RaiseLastOSErrorTexts) {
    errno = 2;
    try {
        TWin32CL::RaiseLastOSError(u"TX", u"Load", u"Cannot load", u"Init", u"x.dll");
    } catch (EVelmoraException& E) {
        // Only the fixed parts are compared, the first 22 characters and the closing part, since
        // the system's own error text between them differs by platform.
        EXPECT_EQ(E.Message().substr(0, 22), u"TX.Load: Cannot load: ");
        EXPECT_NE(E.Message().find(u"\rmethod Init in x.dll library."), String::npos);
    }
}

}  // namespace
