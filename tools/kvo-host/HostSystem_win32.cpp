// The host's system calls on Windows: LoadLibraryW, the wide command line, the console's code page.
#include "HostSystem.h"

#include <windows.h>

#include <io.h>
#include <shellapi.h>

namespace KvoHost {

namespace {

// wchar_t is a UTF-16 unit on Windows, so the units are copied one for one; Utf8 below goes the
// other way.
std::wstring Wide(const std::string& Utf8) {
    const String s = Utf8ToString(Utf8);
    return std::wstring(s.begin(), s.end());
}

std::string Utf8(const wchar_t* Text) {
    const std::wstring w(Text);
    return StringToUtf8(String(w.begin(), w.end()));
}

// With the allocate flag the system makes the buffer and stores its address through the cast
// pointer, so it must be given back with LocalFree. The ignore-inserts flag leaves placeholders in
// a message as text, since no arguments are passed for them.
std::string SystemMessage(DWORD Code) {
    wchar_t* buf = nullptr;
    const DWORD n =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, Code, 0, reinterpret_cast<wchar_t*>(&buf), 0, nullptr);
    // A code the system has no text for still gives a message, with its number.
    std::string text = n && buf ? Utf8(buf) : "error " + std::to_string(Code);
    if (buf) LocalFree(buf);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

}  // namespace

TModule::~TModule() { Unload(); }

bool TModule::Load(const std::string& Path, std::string& Error) {
    Unload();
    HMODULE h = LoadLibraryW(Wide(Path).c_str());
    if (!h) {
        Error = Path + ": " + SystemMessage(GetLastError());
        return false;
    }
    FHandle = h;
    return true;
}

void* TModule::Symbol(const char* Name) const {
    // The handle is kept as void* so that the shared header needs no Windows types; it is cast
    // back for each call.
    return FHandle ? reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(FHandle), Name)) : nullptr;
}

void TModule::Unload() {
    if (FHandle) FreeLibrary(static_cast<HMODULE>(FHandle));
    FHandle = nullptr;
}

const char* DefaultModuleName() { return "KVOCompact.dll"; }

std::string ProgramPath() {
    wchar_t buf[MAX_PATH * 4];
    // The size is passed in characters, not bytes; a result of 0 means failure and gives an empty
    // path.
    const DWORD n = GetModuleFileNameW(nullptr, buf, static_cast<DWORD>(sizeof buf / sizeof buf[0]));
    return n ? Utf8(std::wstring(buf, n).c_str()) : std::string();
}

std::vector<std::string> CommandLine(int argc, char** argv) {
    int n = 0;
    // The narrow argv is in the ANSI code page and would lose characters outside it, so the
    // arguments are split again from the wide command line; argv serves when that fails.
    wchar_t** args = CommandLineToArgvW(GetCommandLineW(), &n);
    if (!args) return std::vector<std::string>(argv, argv + argc);
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i) out.push_back(Utf8(args[i]));
    // The pointers and their texts are one block, freed by one call.
    LocalFree(args);
    return out;
}

void PrepareConsole() {
    SetConsoleOutputCP(CP_UTF8);
    // The progress bar redraws its line with terminal control sequences.
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    // GetConsoleMode fails when the output goes to a file or pipe, and the mode is then left
    // alone. The new flag is added to the current ones.
    if (out != INVALID_HANDLE_VALUE && GetConsoleMode(out, &mode))
        SetConsoleMode(out, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
}

bool IsTerminal(std::FILE* Stream) { return _isatty(_fileno(Stream)) != 0; }

std::filesystem::path NativePath(const String& Path) {
    return std::filesystem::path(std::wstring(Path.begin(), Path.end()));
}

}  // namespace KvoHost
