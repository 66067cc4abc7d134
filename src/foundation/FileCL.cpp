// The file helper class.
#include "foundation/FileCL.h"

#include "platform/os/FileOps.h"
#include "platform/os/FileSystem.h"
#include "platform/os/MessagePump.h"
#include "platform/os/Paths.h"
#include "platform/os/System.h"
#include "platform/rtl/StartupCode.h"
#include "platform/text/AnsiCodePage.h"

namespace {

// The unit's two caches, held through pointers so that loading builds no objects.
String* GTempPath = nullptr;
// Null until ModuleFileName is first asked with handle 0, which then fills it.
String* GHostFileName = nullptr;

// Deleting a null pointer does nothing and both pointers return to null, so this may run at
// start-up, at the end or twice in a row; the next request reads the value from the system again.
void ClearCaches() {
    delete GTempPath;
    GTempPath = nullptr;
    delete GHostFileName;
    GHostFileName = nullptr;
}

// A colon does not count here, although FilePath ends a folder at one: WithSeparator turns "C:"
// into "C:\".
bool IsSeparator(Char C) { return C == u'\\' || C == u'/'; }

// An empty folder stays empty; a separator added to it would turn a relative name into one at the
// root of the drive.
String WithSeparator(const String& Folder) {
    return Folder.empty() || IsSeparator(Folder.back()) ? Folder : Folder + u"\\";
}

// The folder part with its trailing separator ("" when there is none).
String FilePath(const String& Path) {
    const size_t P = Path.find_last_of(u"\\/:");
    return P == String::npos ? String() : Path.substr(0, P + 1);
}

// Whichever of dot, separator and colon comes last decides: "a.b\file" ends its search at the
// backslash and has no extension, while "x.tar.gz" gives ".gz", dot included.
String FileExt(const String& Path) {
    const size_t P = Path.find_last_of(u".\\/:");
    return P == String::npos || Path[P] != u'.' ? String() : Path.substr(P);
}

// Ext must bring its own dot: "uis1.tmp" with ".txt" becomes "uis1.txt", with "txt" it becomes
// "uis1txt".
String ChangeExt(const String& Path, const String& Ext) {
    const String Old = FileExt(Path);
    return Path.substr(0, Path.size() - Old.size()) + Ext;
}

// A drive colon alone counts as a folder, in line with FilePath.
bool HasFolder(const String& Path) { return Path.find_first_of(u"\\/:") != String::npos; }

// Every file of the mask, copied or moved; true when each one succeeded.
bool TransferFiles(const String& ASource, const String& ADestination, bool Overwrite, bool Move) {
    // The entries carry bare names, so the folder of the mask has to be put back before each:
    // "C:\In\*.txt" gives "C:\In\".
    const String Folder = FilePath(ASource);
    // A destination that does not exist yet is taken as a folder when it ends in a separator;
    // without one it is the target file name itself.
    const bool ToFolder = DirectoryExists(ADestination) || (!ADestination.empty() && IsSeparator(ADestination.back()));
    bool All = true;
    for (const auto& E : OsFiles::FindEntries(ASource)) {
        if (E.IsDirectory) continue;
        const String Target = ToFolder ? WithSeparator(ADestination) + E.Name : ADestination;
        // The old target goes first, its attributes cleared because Windows refuses to delete a
        // read-only file. MoveFiles passes false for Overwrite and so skips this step.
        if (Overwrite && ::FileExists(Target)) {
            OsFiles::ClearAttributes(Target);
            DeleteFile(Target);
        }
        const bool Ok = Move ? OsFiles::MoveOneFile(Folder + E.Name, Target)
                             : OsFiles::CopyOneFile(Folder + E.Name, Target, !Overwrite);
        // A failure is remembered while the remaining files are still handled. A mask that matches
        // nothing leaves the result true.
        All = All && Ok;
    }
    return All;
}

}  // namespace

// Takes the matches in Path first, then goes down into each subfolder by calling itself. Path
// comes without a trailing backslash, as one is added here. Hits are appended to AStrings, which
// is not cleared.
bool TFileCL::FileSearch(const String& Path, const String& FileName, bool SubFolders, TStrings& AStrings,
                         bool BreakWhenOneFound) {
    bool Found = false;
    for (const auto& E : OsFiles::FindEntries(Path + u"\\" + FileName)) {
        AStrings.Add(Path + u"\\" + E.Name);
        Found = true;
        if (BreakWhenOneFound) break;
    }
    // A hit in this folder saves the walk through the subfolders when one is enough.
    if (!SubFolders || (BreakWhenOneFound && Found)) return Found;
    for (const auto& E : OsFiles::FindEntries(Path + u"\\*")) {
        if (!E.IsDirectory) continue;
        // The call stands to the left of the "||" so that it still runs when Found is already
        // true; the other way round, the folders after the first hit would be skipped.
        Found = FileSearch(Path + u"\\" + E.Name, FileName, true, AStrings, BreakWhenOneFound) || Found;
        if (BreakWhenOneFound && Found) break;
    }
    return Found;
}

int64_t TFileCL::FileSize(const String& AFileName) { return OsFiles::FileSize(AFileName); }
int32_t TFileCL::FileAge(const String& AFilename) { return OsFiles::FileAge(AFilename); }

// A name that the plain check denies still counts when it can be opened. The "::" is needed:
// without it the method would call itself without end.
bool TFileCL::FileExists(const String& AFileName) {
    if (AFileName.empty()) return false;
    return ::FileExists(AFileName) || OsFiles::CanOpen(AFileName, false, false);
}

// A missing file is not in use. For an existing one, a failed attempt to open it is the sign of
// use, whatever the cause of the failure.
bool TFileCL::FileInUse(const String& AFileName) {
    if (!::FileExists(AFileName)) return false;
    return !OsFiles::CanOpen(AFileName, true, true);
}

bool TFileCL::FileCopy(const String& SourceFileName, const String& TargetFileName, bool Overwrite) {
    return OsFiles::CopyOneFile(SourceFileName, TargetFileName, !Overwrite);
}

bool TFileCL::CopyFiles(const String& ASource, const String& ADestination, bool Overwrite) {
    return TransferFiles(ASource, ADestination, Overwrite, false);
}

// Overwrite is false, so a target that already exists is not removed beforehand.
bool TFileCL::MoveFiles(const String& ASource, const String& ADestination) {
    return TransferFiles(ASource, ADestination, false, true);
}

// A bare new name gets the folder of From: "C:\In\a.txt" renamed to "b.txt" becomes "C:\In\b.txt".
// A Dest with a folder of its own is used as given.
bool TFileCL::RenameFiles(const String& From, const String& Dest) {
    const String Target = HasFolder(From) && !HasFolder(Dest) ? FilePath(From) + Dest : Dest;
    return OsFiles::ShellRename(From, Target);
}

bool TFileCL::DeleteFolder(const String& AFolderName, bool AAllowUndo) {
    return OsFiles::ShellDelete(AFolderName, AAllowUndo);
}
bool TFileCL::DeleteFolderToRecycleBin(const String& AFolderName) { return DeleteFolder(AFolderName, true); }

// DeleteFolder hands its path to the shell unchanged, so it serves for a file too; the check
// before it makes a missing file give false without a call to the shell.
bool TFileCL::DeleteFileToRecycleBin(const String& AFileName) {
    return FileExists(AFileName) && DeleteFolder(AFileName, true);
}

// A temporary folder changed later is not seen until ClearCaches has run. GetTmpFileName asks the
// system directly instead.
String TFileCL::TempPath() {
    if (GTempPath == nullptr) GTempPath = new String(OsSystem::TempFolder());
    return *GTempPath;
}

String TFileCL::AppPath() { return ExtractFileDir(HostProgramPath()); }

String TFileCL::ModuleFileName(uintptr_t AModuleHandle) {
    if (AModuleHandle != 0) return ThisModulePath();
    if (GHostFileName == nullptr) GHostFileName = new String(HostProgramPath());
    return *GHostFileName;
}

// Keeps the trailing separator, unlike AppPath.
String TFileCL::ModuleFilePath(uintptr_t AModuleHandle) { return FilePath(ModuleFileName(AModuleHandle)); }

// Turns ASetupPath into an existing folder ending in a backslash, creating it when needed. If that
// fails, ADefaultPath is tried, and an empty text means that no folder could be had.
String TFileCL::BuildFullPath(const String& ADefaultPath, const String& ASetupPath, bool Once) {
    try {
        String Result;
        const int Network = Pos(u"\\\\", ASetupPath);
        // Pos counts from 1 and gives 0 for no match. "C:\Data" has its first backslash at 3 and
        // stands as it is; "\\srv\share" is taken from its double backslash on; "Export" and
        // "\Export" both go below the program's folder.
        if (Pos(u"\\", ASetupPath) == 3) Result = ASetupPath;
        else if (Network > 0) Result = Copy(ASetupPath, Network, Length(ASetupPath));
        else if (ASetupPath.empty())
            return ADefaultPath.empty() ? String() : BuildFullPath(String(), ADefaultPath, false);
        else Result = WithSeparator(AppPath()) + (ASetupPath[0] == u'\\' ? ASetupPath.substr(1) : ASetupPath);
        if (Result.back() != u'\\') Result += u'\\';
        // The result of the creation is not read; the check on the next line decides.
        if (!DirectoryExists(Result)) ForceDirectories(Result);
        if (DirectoryExists(Result)) return Result;
        // The default is passed on as the setup path with an empty default and Once set, so the
        // recursion ends after one step. A caller that sets Once itself gets no fallback for a
        // path that fails.
        return !Once && !ADefaultPath.empty() ? BuildFullPath(String(), ADefaultPath, true) : String();
    } catch (...) {
        return String();
    }
}

// First ends in a backslash, so the extension goes straight behind it: "C:\Data\" with "Old" gives
// "C:\Data\Old\". If that subfolder cannot be made, the caller still gets First and not an empty
// text.
String TFileCL::BuildFullPath(const String& ADefaultPath, const String& ASetupPath, const String& APathExtension) {
    const String First = BuildFullPath(ADefaultPath, ASetupPath, false);
    if (First.empty() || APathExtension.empty()) return First;
    const String Extended = WithSeparator(First + APathExtension);
    try {
        // An error while creating is swallowed, because the check below decides between the two
        // folders.
        if (!DirectoryExists(Extended)) ForceDirectories(Extended);
    } catch (...) {
    }
    return DirectoryExists(Extended) ? Extended : First;
}

// Works on the text alone, without looking at the disk.
String TFileCL::ExtractFilePathStripDots(const String& AFilePath) {
    String S = AFilePath;
    for (Char& C : S)
        if (C == u'/') C = u'\\';
    // What follows the last separator is dropped as the file name, even if it is "..": "C:\a\.."
    // gives "C:\a\".
    S = FilePath(S);
    // Two characters are erased and one backslash stays, so "a\.\b\" becomes "a\b\".
    for (size_t P; (P = S.find(u"\\.\\")) != String::npos;) S.erase(P, 2);
    // Each "\..\" with a "\" before it takes the folder name before it away.
    for (size_t From = 0;;) {
        const size_t Up = S.find(u"\\..\\", From);
        if (Up == String::npos) break;
        // In "C:\a\b\..\c\" Up is 6 and Before is 4; erasing five characters from 4 leaves
        // "C:\a\c\". The test for 0 keeps Up - 1 from wrapping round.
        const size_t Before = Up == 0 ? String::npos : S.rfind(u'\\', Up - 1);
        if (Before == String::npos) {
            From = Up + 1;  // left in place
            continue;
        }
        S.erase(Before, Up + 3 - Before);
        // The joined text can hold a new "\..\" further left, so the search starts again:
        // "C:\a\b\..\..\" first becomes "C:\a\..\" and then "C:\".
        From = 0;
    }
    return S;
}

bool TFileCL::FolderBrowseFor(const String& ACaption, String& AFolder) {
    return OsSystem::BrowseForFolder(ACaption, AFolder);
}

String TFileCL::GetTmpFileName(const String& AExt, const String& APath) {
    const String Folder = APath.empty() ? OsSystem::TempFolder() : APath;
    // A new name is tried when the one with the wanted extension is taken; the limit keeps the
    // loop from running on without end.
    for (int Attempt = 0; Attempt < 100; ++Attempt) {
        uint32_t Error = 0;
        const String Made = OsFiles::CreateUniqueFile(Folder, u"uis", Error);
        // A failure to create the file is raised at once and not tried again.
        if (Made.empty()) throw Exception(OsSystem::SystemErrorMessage(Error));
        const String Named = ChangeExt(Made, AExt);
        if (Named == Made) return Made;
        // The file handed out is the one this call created, under its new extension.
        if (!::FileExists(Named) && RenameFile(Made, Named)) return Named;
        // Removes the file of the failed attempt so that it is not left behind in the folder.
        DeleteFile(Made);
    }
    throw Exception(OsSystem::SystemErrorMessage(17 /* the file exists */));
}

bool TFileCL::PrintDocument(const String& ADocFileName, const String& APrinterName) {
    return OsSystem::PrintDocumentTo(ADocFileName, APrinterName);
}

// Hands over the files of a folder before those of its subfolders, which are collected first and
// visited after the listing is done. An exception from the callback ends the whole walk.
void TFileCL::ProcessFilesRecursively(const String& APath, const TProcessFileProc& AProcessFileProc) {
    std::vector<String> Folders;
    for (const auto& E : OsFiles::FindEntries(APath + u"\\*.*")) {
        if (E.IsDirectory) Folders.push_back(APath + u"\\" + E.Name);
        else AProcessFileProc(APath + u"\\" + E.Name);
    }
    for (const String& F : Folders) ProcessFilesRecursively(F, AProcessFileProc);
}

// Unlike FileSearch it takes the root with or without a trailing separator. Hits are appended to
// hitlist, which is not cleared.
bool TFileCL::ScanFolder(const String& root, const String& filemask, TStrings& hitlist, bool ScanSubFolders) {
    const String Root = WithSeparator(root);
    for (const auto& E : OsFiles::FindEntries(Root + filemask))
        if (FileExists(Root + E.Name)) hitlist.Add(Root + E.Name);
    // Runs once for each folder so that windows keep responding during a long scan; their handlers
    // can therefore run in the middle of it.
    ProcessMessages();
    if (ScanSubFolders)
        for (const auto& E : OsFiles::FindEntries(Root + u"*"))
            if (E.IsDirectory) ScanFolder(Root + E.Name, filemask, hitlist, true);
    return false;
}

bool TFileCL::ExecuteAndWait(const String& AFileName, const String& AParameters, int nCmdShow, bool Wait) {
    String Program = AFileName, Document = AParameters;
    // Without parameters AFileName is the document, and the program associated with it is looked
    // up. If none is found, Program stays empty and the method returns false.
    if (AParameters.empty()) {
        Program = OsSystem::FindAssociatedProgram(AFileName);
        Document = AFileName;
    }
    // The extension, compared in capitals, decides how the document is written on the command
    // line, for instance "/eml:" before an .eml file.
    const String Ext = UpperCase(FileExt(Document));
    if (Ext == u".EML") Document = u"/eml:" + Document;
    else if (Ext == u".MSG") Document = u"/f \"" + Document + u"\"";
    else if (Ext == u".XLS") Document = u"\"" + Document + u"\"";
    int64_t ExitCode = -1;
    OsSystem::TProcess P;
    uint32_t Error = 0;
    if (!Program.empty() && P.Start(Program + u" " + Document, nCmdShow, false, Error)) {
        // Waits in slices of 500 ms and handles messages between them, so the caller's windows
        // stay alive.
        if (Wait) {
            while (P.Wait(500, false) == OsSystem::TProcess::TWait::Timeout) ProcessMessages();
            ExitCode = P.ExitCode();
        } else {
            // There is no exit code yet without waiting; 1 is the value that the last line takes
            // as success.
            ExitCode = 1;
        }
    }
    if (ExitCode == -1) return false;  // a program that never started has not done its work
    return ExitCode == 1 || Ext == u".EML" || Ext == u".MSG" || Ext == u".DOCX" || Ext == u".RTF";
}

bool TFileCL::ExecuteWithDOSOutput(const String& CommandLine, String& Output) {
    Output.clear();
    OsSystem::TProcess P;
    uint32_t Error = 0;
    if (!P.Start(CommandLine, SW_HIDE_STATE, true, Error))
        throw Exception(u"TFileCL.ExecuteWithDOSOutput: Could not execute command line (" + CommandLine + u")!");
    char Buffer[255];
    // The output is read to its end before the wait: a program whose output is not taken away can
    // stall on a full pipe, and both sides would then wait for each other.
    for (size_t N; (N = P.ReadOutput(Buffer, sizeof Buffer)) > 0;) Output += AnsiToString(std::string_view(Buffer, N));
    P.Wait(UINT32_MAX, false);
    return true;
}

// The result tells how to read ReturnCode: the program's exit code when true, the system's error
// number when false.
bool TFileCL::WinExecAndWait32(const String& FileName, int Visibility, int& ReturnCode, int) {
    OsSystem::TProcess P;
    uint32_t Error = 0;
    if (!P.Start(FileName, Visibility, false, Error)) {
        ReturnCode = static_cast<int>(Error);
        return false;
    }
    PumpMessages();
    for (;;) {
        // The wait also ends when input arrives; the messages are then handled and the wait begins
        // anew. Any other outcome ends the loop.
        const auto R = P.Wait(UINT32_MAX, true);
        if (R != OsSystem::TProcess::TWait::Input) break;
        PumpMessages();
    }
    ReturnCode = static_cast<int>(P.ExitCode());
    return true;
}

bool TFileCL::ExecuteDosCommandAndWait(const String& cmdline, bool hidden, int& ExitCode, int Timeout) {
    // The whole command runs: a command cut short would run something else than asked.
    const String Shell = OsSystem::GetEnv(u"COMSPEC").value_or(String());
    // "/C" makes the command interpreter end after the command, without which the wait would go
    // on. If COMSPEC is missing, the line is started directly, and commands built into the
    // interpreter, such as "dir", are not available.
    const String Command = Shell.empty() ? cmdline : Shell + u" /C " + cmdline;
    return WinExecAndWait32(Command, hidden ? SW_HIDE_STATE : SW_SHOWNORMAL_STATE, ExitCode, Timeout);
}

String TFileCL::GetFirstFixedDrive() {
    const auto Drives = OsFiles::FixedDrives();
    if (Drives.empty()) throw Exception(u"Fixed Drive not found");
    return Drives.front();
}

String TFileCL::SHSpecialFolder(int CSIDL) { return OsSystem::SpecialFolder(CSIDL); }

void TFileCL::PumpMessages() { ProcessMessages(); }

namespace FileCL {
VELMORA_STARTUP_CODE void TUnitController::Initialization() { ClearCaches(); }
void TUnitController::Finalization() { ClearCaches(); }
}  // namespace FileCL
