// Program and module paths on Windows.
#include "platform/os/Paths.h"

#include <windows.h>

// Reads the paths into buffers of 32768 characters and takes the returned count as the length, so
// a failed call, which returns 0, gives an empty text.
const Char PathDelim = u'\\';

namespace {
String ModuleFileName(HMODULE m) {
    wchar_t buf[32768];
    const DWORD n = GetModuleFileNameW(m, buf, 32768);
    return String(reinterpret_cast<const char16_t*>(buf), n);
}
}  // namespace

String HostProgramPath() { return ModuleFileName(nullptr); }

String GetCurrentDir() {
    wchar_t buf[32768];
    const DWORD n = GetCurrentDirectoryW(32768, buf);
    String s(reinterpret_cast<const char16_t*>(buf), n);
    // "C:\" has 3 characters and keeps its backslash: "C:" alone would mean the drive's current
    // folder.
    if (s.size() > 3 && s.back() == u'\\') s.pop_back();
    return s;
}

bool SetCurrentDir(const String& Dir) {
    const std::wstring w(Dir.begin(), Dir.end());
    return SetCurrentDirectoryW(w.c_str()) != 0;
}

String ThisModulePath() {
    // The function's own address finds the module; the reference count is left alone, so no
    // release is owed.
    HMODULE m = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCWSTR>(&ThisModulePath), &m))
        return HostProgramPath();
    return ModuleFileName(m);
}
