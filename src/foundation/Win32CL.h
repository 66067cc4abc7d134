// Helper class of static operations over the operating system: names of the machine, user and
// terminal, file versions, environment variables, the debugger test and a few window services.
#pragma once

#include "foundation/BaseCL.h"
#include "foundation/SystemTL.h"

#include <cstdint>

// The process entry the system's process list gives for a process.
struct TProcessEntry {
    uint32_t ProcessId = 0;
    String ExeFile;  // file name without folder
};

struct THandleFromExeName {
    String ExeFileName;
    uintptr_t Handle = 0;
};

class TWin32CL : public TBaseCL {
    VELMORA_CLASS(TWin32CL, TBaseCL)
public:
    // Full path of this library's own file (not the host program's).
    static String GetModuleName();
    static int GetColorDepth();
    static String GetUser();
    static String GetCompName();
    // LoginTerminal when given; else the terminal-services client name, else the computer name
    // (trimmed, upper case), else "DEFAULT".
    static String GetTerminal(const String& LoginTerminal);
    static TVersionNumber GetFileVersion(const String& AFileName);
    static String TempPath();
    static bool SetEnvironmentVariable(const String& AName, const String& AValue, bool User);
    static String ExpandEnvironmentVars(const String& Str);
    // Whether a file can be created (and removed again) in APath's folder.
    static bool HasWriteAccess(const String& APath);
    static bool IsDebuggerAttached();
    // The entry of the process owning window AHandle; an empty entry when none matches.
    static TProcessEntry ProcessEntryFromHandle(uintptr_t AHandle);
    static uintptr_t HandleFromExeFileName(const String& AFileName);
    static bool ForceForegroundWindow(uintptr_t AHandle);
    [[noreturn]] static void RaiseLastOSError(const String& AClass, const String& AProcedure,
                                              const String& ADescription, const String& AMethod = String(),
                                              const String& ALib = String());
};
