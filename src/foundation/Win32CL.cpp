// The operating-system helper class.
#include "foundation/Win32CL.h"

#include "platform/os/Display.h"
#include "platform/os/FileSystem.h"
#include "platform/os/Paths.h"
#include "platform/os/Registry.h"
#include "platform/os/System.h"
#include "platform/rtl/Format.h"

#include <random>

// Answers questions about the machine, the user, files and windows by passing them to the platform
// layer, adding fallbacks and text handling where a plain answer is not enough. The methods share
// no state and need no order of calls. Failure shows in different ways: GetFileVersion gives back
// a default version, ExpandEnvironmentVars its own input, HasWriteAccess false, while
// RaiseLastOSError exists to throw.
String TWin32CL::GetModuleName() { return ThisModulePath(); }
int TWin32CL::GetColorDepth() { return DisplayBitsPerPixel(); }
String TWin32CL::GetUser() { return OsSystem::UserName(); }
String TWin32CL::GetCompName() { return OsSystem::ComputerName(); }

String TWin32CL::GetTerminal(const String& LoginTerminal) {
    // A given name is returned exactly as passed, neither trimmed nor put in upper case like the
    // names found below.
    if (!LoginTerminal.empty()) return LoginTerminal;
    // Sessions 0 and 1 skip the client lookup and go straight to the computer name.
    if (OsSystem::TerminalSessionId() > 1) {
        const String Client = UpperCase(Trim(OsSystem::TerminalClientName()));
        if (!Client.empty() && Client != u"LOCALHOST") return Client;
    }
    const String Name = UpperCase(Trim(OsSystem::ComputerName()));
    return Name.empty() ? String(u"DEFAULT") : Name;
}

TVersionNumber TWin32CL::GetFileVersion(const String& AFileName) {
    TVersionNumber V;
    OsSystem::TFileVersionData D;
    if (!OsSystem::ReadFileVersion(AFileName, D)) return V;
    // Each 32-bit value packs two 16-bit parts, the high half first: 0x00050002 gives V1 = 5 and
    // V2 = 2.
    V.V1 = static_cast<uint16_t>(D.FileVersionMS >> 16);
    V.V2 = static_cast<uint16_t>(D.FileVersionMS & 0xFFFF);
    V.V3 = static_cast<uint16_t>(D.FileVersionLS >> 16);
    V.V4 = static_cast<uint16_t>(D.FileVersionLS & 0xFFFF);
    if (D.HasTranslation) {
        // The string table is named by language and code page as four hex digits each: 1033 and
        // 852 give 04090354.
        const String Key = Format(u"%4.4x%4.4x", {static_cast<int>(D.Language), static_cast<int>(D.CodePage)});
        const String Base = u"\\StringFileInfo\\" + Key + u"\\";
        V.Comments = OsSystem::QueryFileVersionString(D, Base + u"Comments").value_or(String());
        V.SubVersionRevision = OsSystem::QueryFileVersionString(D, Base + u"SubVersion Revision").value_or(String());
    }
    return V;
}

String TWin32CL::TempPath() { return OsSystem::TempFolder(); }

bool TWin32CL::SetEnvironmentVariable(const String& AName, const String& AValue, bool User) {
    const TRegRoot Root = User ? TRegRoot::CurrentUser : TRegRoot::LocalMachine;
    const String Key =
        User ? String(u"Environment") : String(u"System\\CurrentControlSet\\Control\\Session Manager\\Environment");
    // Without the key nothing has been changed yet, neither the registry nor the environment, when
    // false is returned.
    if (!Registry().CreateKey(Root, Key)) return false;
    Registry().WriteString(Root, Key, AName, AValue);
    OsSystem::SetEnv(AName, AValue);
    return true;
}

String TWin32CL::ExpandEnvironmentVars(const String& Str) { return OsSystem::ExpandVariables(Str).value_or(Str); }

bool TWin32CL::HasWriteAccess(const String& APath) {
    try {
        // A probe file actually created and removed again answers the question.
        std::random_device Random;
        // Only the folder part of APath counts: C:\Data\a.txt probes C:\Data, and so does
        // C:\Data\, but C:\Data without the final backslash probes C:\. A bare file name probes
        // the current folder.
        const String Probe =
            (ExtractFileDir(APath).empty() ? String() : ExtractFileDir(APath) + u"\\") + IntToStr(Random()) + u".tmp";
        TFileWriter W;
        W.Open(Probe, TFileWriter::TMode::Create);
        W.Close();
        DeleteFile(Probe);
        return true;
    } catch (...) {
        return false;
    }
}

bool TWin32CL::IsDebuggerAttached() { return OsSystem::IsDebuggerPresent(); }

TProcessEntry TWin32CL::ProcessEntryFromHandle(uintptr_t AHandle) {
    TProcessEntry E;
    // A failed lookup may have filled part of E, so a fresh entry is returned instead.
    if (!OsSystem::WindowProcess(AHandle, E.ProcessId, E.ExeFile)) return TProcessEntry();
    return E;
}

uintptr_t TWin32CL::HandleFromExeFileName(const String& AFileName) {
    return OsSystem::WindowFromExeFileName(AFileName);
}
bool TWin32CL::ForceForegroundWindow(uintptr_t AHandle) { return OsSystem::ForceForegroundWindow(AHandle); }

void TWin32CL::RaiseLastOSError(const String& AClass, const String& AProcedure, const String& ADescription,
                                const String& AMethod, const String& ALib) {
    // The error code is read first, because later system calls can overwrite it.
    const String Message = OsSystem::SystemErrorMessage(OsSystem::LastError());
    // Either name alone is enough to choose the longer message; the other then appears as empty
    // text.
    if (!AMethod.empty() || !ALib.empty())
        throw EVelmoraException::CreateFmt(AClass, AProcedure, u"%s: %s\rmethod %s in %s library.",
                                           {ADescription, Message, AMethod, ALib});
    throw EVelmoraException::CreateFmt(AClass, AProcedure, u"%s: %s", {ADescription, Message});
}
