// Helper class of static file operations: searching and scanning folders, sizes and dates, copying,
// moving, renaming and deleting, the temporary folder and file names, paths of the host and of this
// module, building and cleaning folder paths, and running programs.
#pragma once

#include "foundation/BaseCL.h"
#include "platform/rtl/Classes.h"

#include <cstdint>
#include <functional>

using TProcessFileProc = std::function<void(const String& AFileName)>;

class TFileCL : public TBaseCL {
    VELMORA_CLASS(TFileCL, TBaseCL)
public:
    static bool FileSearch(const String& Path, const String& FileName, bool SubFolders, TStrings& AStrings,
                           bool BreakWhenOneFound);
    // The size in bytes (all 64 bits); -1 when there is no such entry.
    static int64_t FileSize(const String& AFileName);
    static int32_t FileAge(const String& AFilename);
    static bool FileExists(const String& AFileName);
    static bool FileInUse(const String& AFileName);
    static bool FileCopy(const String& SourceFileName, const String& TargetFileName, bool Overwrite);
    static bool CopyFiles(const String& ASource, const String& ADestination, bool Overwrite);
    static bool MoveFiles(const String& ASource, const String& ADestination);
    static bool RenameFiles(const String& From, const String& Dest);
    static bool DeleteFolder(const String& AFolderName, bool AAllowUndo);
    static bool DeleteFolderToRecycleBin(const String& AFolderName);
    static bool DeleteFileToRecycleBin(const String& AFileName);
    // The temporary folder, read once.
    static String TempPath();
    // The host program's folder without a trailing separator.
    static String AppPath();
    // For 0 the host program's file name (read once); otherwise this module's file name.
    static String ModuleFileName(uintptr_t AModuleHandle);
    static String ModuleFilePath(uintptr_t AModuleHandle);
    static String BuildFullPath(const String& ADefaultPath, const String& ASetupPath, bool Once);
    static String BuildFullPath(const String& ADefaultPath, const String& ASetupPath, const String& APathExtension);
    // A literal extension must not turn into the Boolean of the first form.
    static String BuildFullPath(const String& ADefaultPath, const String& ASetupPath, const char16_t* APathExtension) {
        return BuildFullPath(ADefaultPath, ASetupPath, String(APathExtension ? APathExtension : u""));
    }
    static String ExtractFilePathStripDots(const String& AFilePath);
    static bool FolderBrowseFor(const String& ACaption, String& AFolder);
    // A new, unique file with the extension AExt in APath (the temporary folder when empty), created and
    // named by this call. Raises Exception with the system's message on failure.
    static String GetTmpFileName(const String& AExt, const String& APath);
    static bool PrintDocument(const String& ADocFileName, const String& APrinterName);
    static void ProcessFilesRecursively(const String& APath, const TProcessFileProc& AProcessFileProc);
    static bool ScanFolder(const String& root, const String& filemask, TStrings& hitlist, bool ScanSubFolders);
    static bool ExecuteAndWait(const String& AFileName, const String& AParameters, int nCmdShow, bool Wait);
    static bool ExecuteWithDOSOutput(const String& CommandLine, String& Output);
    static bool WinExecAndWait32(const String& FileName, int Visibility, int& ReturnCode, int Timeout);
    static bool ExecuteDosCommandAndWait(const String& cmdline, bool hidden, int& ExitCode, int Timeout);
    static String GetFirstFixedDrive();
    static String SHSpecialFolder(int CSIDL);
    // Processes the calling thread's pending messages; a quit message is left for the host's own loop.
    static void PumpMessages();
};

namespace FileCL {
struct TUnitController {
    // Both clear the cached temporary folder and host file name.
    static void Initialization();
    static void Finalization();
};
}  // namespace FileCL
