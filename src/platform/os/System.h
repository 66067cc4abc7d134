// The operating system as the helper classes reach it: names of the machine and user, the environment,
// the temporary and special folders, version information of files, child processes, the terminal
// session, the debugger test and the few window services of the Windows desktop. On Linux the desktop
// services answer false, 0 or empty.
#pragma once

#include "platform/rtl/String.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

// Window states for a started program (the system's show commands).
constexpr int SW_HIDE_STATE = 0;
constexpr int SW_SHOWNORMAL_STATE = 1;

// Shell special-folder identifiers that the library asks for.
constexpr int CSIDL_PERSONAL_ID = 0x0005;
constexpr int CSIDL_APPDATA_ID = 0x001A;
constexpr int CSIDL_LOCAL_APPDATA_ID = 0x001C;
constexpr int CSIDL_COMMON_APPDATA_ID = 0x0023;
constexpr int CSIDL_PROGRAM_FILES_ID = 0x0026;

namespace OsSystem {

// Empty when the system cannot say.
String ComputerName();
String UserName();

// The process's environment. Get gives nullopt for a variable that is not set.
std::optional<String> GetEnv(const String& Name);
bool SetEnv(const String& Name, const String& Value);
// References ("%NAME%" on Windows, "$NAME" and "${NAME}" on Linux) expanded; nullopt on failure.
std::optional<String> ExpandVariables(const String& Str);

// The temporary folder with a trailing separator.
String TempFolder();
// The path of a special folder (not created); empty when unknown.
String SpecialFolder(int CSIDL);

// The version resource of a file.
struct TFileVersionData {
    uint32_t FileVersionMS = 0;
    uint32_t FileVersionLS = 0;
    bool HasTranslation = false;
    uint16_t Language = 0;
    uint16_t CodePage = 0;
    // Values found under "\StringFileInfo\<key>\<name>", looked up by the full sub-block path.
    std::shared_ptr<const void> Block;
};
// False when the file has no version information (every file on Linux).
bool ReadFileVersion(const String& FileName, TFileVersionData& Data);
std::optional<String> QueryFileVersionString(const TFileVersionData& Data, const String& SubBlock);

// The terminal-server session of the process (0 when there is none) and, inside one, the client name
// the terminal services report (empty when they cannot say).
uint32_t TerminalSessionId();
String TerminalClientName();

bool IsDebuggerPresent();
// The system's message for an error code of the operating system, and the calling thread's last one.
String SystemErrorMessage(uint32_t Code);
uint32_t LastError();

// A child process started from a command line; the destructor releases the handles (it never kills).
class TProcess {
public:
    TProcess();
    ~TProcess();
    TProcess(const TProcess&) = delete;
    TProcess& operator=(const TProcess&) = delete;

    // Starts CommandLine (a new console, window state ShowCmd). CaptureOutput sends standard output
    // and standard error into a pipe that ReadOutput reads. False with Error set when it cannot start.
    bool Start(const String& CommandLine, int ShowCmd, bool CaptureOutput, uint32_t& Error);

    enum class TWait { Ended, Input, Timeout, Failed };
    // Waits up to Milliseconds for the end (WakeOnInput: or new input in the thread's message queue).
    TWait Wait(uint32_t Milliseconds, bool WakeOnInput);
    bool HasEnded();
    uint32_t ExitCode() const;
    // Bytes of the captured output; 0 at its end.
    size_t ReadOutput(char* Buffer, size_t Size);

    struct TImpl;

private:
    std::unique_ptr<TImpl> FImpl;
};

// The program the system associates with a document (looked up in the document's folder); empty when none.
String FindAssociatedProgram(const String& DocumentFileName);

// Desktop services (Windows); false, 0 or empty on Linux.
uintptr_t WindowFromExeFileName(const String& ExeFileName);
bool ForceForegroundWindow(uintptr_t Handle);
// The executable file name (without folder) and process id of the process owning a window; false when
// the window or its process is unknown.
bool WindowProcess(uintptr_t Handle, uint32_t& ProcessId, String& ExeFileName);
bool PrintDocumentTo(const String& DocFileName, const String& PrinterName);
bool BrowseForFolder(const String& Caption, String& Folder);

}  // namespace OsSystem
