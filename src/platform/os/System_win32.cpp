// The operating system on Windows: the wide-character API, the shell, the terminal services loaded at
// run time and the desktop's window services.
#include "platform/os/System.h"

#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>
#include <tlhelp32.h>
#include <winspool.h>

#include <vector>

namespace OsSystem {

namespace {
// Turns each service into wide-character system calls and gives their failures back as empty,
// nullopt, false or 0. Calls with results of unknown size are made twice, first for the size and
// then for the data. A TProcess keeps the process handles and the read end of the output pipe in
// TImpl from Start until its destructor, and Wait, ExitCode and ReadOutput work on them. The
// window search builds on WindowProcess, which maps a window to its process and executable name.
std::wstring Wide(const String& s) { return std::wstring(s.begin(), s.end()); }
// Needs a terminator and turns null into an empty string; the overload below takes a length and
// needs none.
String FromWide(const wchar_t* s) { return s ? String(reinterpret_cast<const char16_t*>(s)) : String(); }
String FromWide(const wchar_t* s, size_t n) { return String(reinterpret_cast<const char16_t*>(s), n); }
}  // namespace

String ComputerName() {
    wchar_t Buf[MAX_COMPUTERNAME_LENGTH + 1];
    DWORD N = MAX_COMPUTERNAME_LENGTH + 1;
    if (!GetComputerNameW(Buf, &N)) return String();
    // N came back without the terminator, so it is the length of the name.
    return FromWide(Buf, N);
}

String UserName() {
    wchar_t Buf[257];
    DWORD N = 257;
    if (!GetUserNameW(Buf, &N)) return String();
    // Here the returned count includes the terminator, so the text is read up to the terminator
    // and N is not used.
    return FromWide(Buf);
}

std::optional<String> GetEnv(const String& Name) {
    const std::wstring W = Wide(Name);
    DWORD N = GetEnvironmentVariableW(W.c_str(), nullptr, 0);
    if (N == 0) return GetLastError() == ERROR_ENVVAR_NOT_FOUND ? std::nullopt : std::optional<String>(String());
    // The first call's count includes the terminator; the second returns the length without it,
    // which is what FromWide needs.
    std::vector<wchar_t> Buf(N);
    N = GetEnvironmentVariableW(W.c_str(), Buf.data(), N);
    return FromWide(Buf.data(), N);
}

bool SetEnv(const String& Name, const String& Value) {
    return SetEnvironmentVariableW(Wide(Name).c_str(), Wide(Value).c_str()) != 0;
}

// The system leaves a reference to an unknown variable as it was written, whereas the Linux
// version replaces it with nothing.
std::optional<String> ExpandVariables(const String& Str) {
    const std::wstring W = Wide(Str);
    DWORD N = ExpandEnvironmentStringsW(W.c_str(), nullptr, 0);
    if (N == 0) return std::nullopt;
    std::vector<wchar_t> Buf(N);
    if (ExpandEnvironmentStringsW(W.c_str(), Buf.data(), N) == 0) return std::nullopt;
    return FromWide(Buf.data());
}

String TempFolder() {
    wchar_t Buf[MAX_PATH + 1];
    const DWORD N = GetTempPathW(MAX_PATH + 1, Buf);
    // When the buffer is too small the call returns the size it needs, so a value above MAX_PATH
    // means Buf holds no path.
    if (N == 0 || N > MAX_PATH) return String();
    return FromWide(Buf, N);
}

String SpecialFolder(int CSIDL) {
    wchar_t Buf[MAX_PATH];
    // The identifiers in the header have the shell's own values and pass straight through. A valid
    // folder that does not exist gives S_FALSE, which also ends as an empty string.
    if (SHGetFolderPathW(nullptr, CSIDL, nullptr, SHGFP_TYPE_CURRENT, Buf) != S_OK) return String();
    return FromWide(Buf);
}

// Loads the version resource into one block and takes the fixed numbers and the first translation
// from it. A resource without the fixed part counts as having no version information.
bool ReadFileVersion(const String& FileName, TFileVersionData& Data) {
    const std::wstring W = Wide(FileName);
    DWORD Dummy = 0;
    const DWORD Size = GetFileVersionInfoSizeW(W.c_str(), &Dummy);
    if (Size == 0) return false;
    auto Block = std::shared_ptr<std::vector<char>>(new std::vector<char>(Size));
    if (!GetFileVersionInfoW(W.c_str(), 0, Size, Block->data())) return false;
    VS_FIXEDFILEINFO* Fixed = nullptr;
    UINT Len = 0;
    if (!VerQueryValueW(Block->data(), L"\\", reinterpret_cast<void**>(&Fixed), &Len) || Fixed == nullptr) return false;
    // Each half packs two numbers of 16 bits: 0x00020005 in the upper half stands for version 2.5.
    Data.FileVersionMS = Fixed->dwFileVersionMS;
    Data.FileVersionLS = Fixed->dwFileVersionLS;
    WORD* Trans = nullptr;
    // One translation is a pair of 16-bit words, language then code page, hence the minimum of 4
    // bytes. Only the first pair is used.
    if (VerQueryValueW(Block->data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&Trans), &Len) &&
        Len >= 4) {
        Data.HasTranslation = true;
        Data.Language = Trans[0];
        Data.CodePage = Trans[1];
    }
    // This pointer shares ownership with the vector but points at its bytes, so the block lives as
    // long as a copy of Data does and QueryFileVersionString can search it later.
    Data.Block = std::shared_ptr<const void>(Block, Block->data());
    return true;
}

// SubBlock is a full path such as "\StringFileInfo\040904E4\FileVersion". Value points into the
// block and is not freed here; the cast is needed because the call takes a non-const pointer.
std::optional<String> QueryFileVersionString(const TFileVersionData& Data, const String& SubBlock) {
    if (!Data.Block) return std::nullopt;
    wchar_t* Value = nullptr;
    UINT Len = 0;
    if (!VerQueryValueW(const_cast<void*>(Data.Block.get()), Wide(SubBlock).c_str(), reinterpret_cast<void**>(&Value),
                        &Len) ||
        Value == nullptr)
        return std::nullopt;
    return FromWide(Value);
}

uint32_t TerminalSessionId() {
    DWORD Id = 0;
    return ProcessIdToSessionId(GetCurrentProcessId(), &Id) ? Id : 0;
}

String TerminalClientName() {
    using TQuery = BOOL(WINAPI*)(HANDLE, DWORD, int, LPWSTR*, DWORD*);
    using TFree = void(WINAPI*)(PVOID);
    // Loading the library at run time keeps the program from depending on it at start; without it
    // the name is just empty.
    HMODULE Lib = LoadLibraryW(L"wtsapi32.dll");
    if (!Lib) return String();
    String Name;
    auto Query = reinterpret_cast<TQuery>(reinterpret_cast<void*>(GetProcAddress(Lib, "WTSQuerySessionInformationW")));
    auto Free = reinterpret_cast<TFree>(reinterpret_cast<void*>(GetProcAddress(Lib, "WTSFreeMemory")));
    // Both functions are required before asking, because the returned buffer can only be released
    // with WTSFreeMemory. The name is taken out before that release and before the library is
    // unloaded.
    if (Query && Free) {
        LPWSTR Buf = nullptr;
        DWORD Bytes = 0;
        const int WTSClientName = 10;
        if (Query(nullptr /* WTS_CURRENT_SERVER_HANDLE */, static_cast<DWORD>(-1) /* WTS_CURRENT_SESSION */,
                  WTSClientName, &Buf, &Bytes) &&
            Buf) {
            Name = FromWide(Buf);
            Free(Buf);
        }
    }
    FreeLibrary(Lib);
    return Name;
}

// The "::" picks the system's function; without it this function would call itself without end.
bool IsDebuggerPresent() { return ::IsDebuggerPresent() != 0; }

String SystemErrorMessage(uint32_t Code) {
    wchar_t* Buf = nullptr;
    // With ALLOCATE_BUFFER the system allocates the text and stores its address in Buf, hence the
    // cast of a pointer to Buf and the LocalFree below. IGNORE_INSERTS leaves marks such as %1 in
    // place, as there are no arguments to fill them.
    const DWORD N = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                       FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_ARGUMENT_ARRAY,
                                   nullptr, Code, 0, reinterpret_cast<LPWSTR>(&Buf), 0, nullptr);
    String S = N ? FromWide(Buf, N) : String();
    if (Buf) LocalFree(Buf);
    while (!S.empty() && (S.back() == u'\r' || S.back() == u'\n' || S.back() == u' ' || S.back() == u'.')) S.pop_back();
    // The loop above has cut line ends, spaces and full stops, so "Access is denied." plus a line
    // break returns as "Access is denied" and fits inside a longer sentence.
    return S;
}

// Later system calls may overwrite this value, so it has to be read right after the call that
// failed.
uint32_t LastError() { return GetLastError(); }

// Started is the test for a usable process handle; the zeroed Info and the null OutRead let the
// destructor tell which handles exist.
struct TProcess::TImpl {
    PROCESS_INFORMATION Info{};
    HANDLE OutRead = nullptr;
    bool Started = false;
};

TProcess::TProcess() : FImpl(std::make_unique<TImpl>()) {}

// Closing the handles gives up access to the child but does not end it.
TProcess::~TProcess() {
    if (FImpl->OutRead) CloseHandle(FImpl->OutRead);
    if (FImpl->Info.hThread) CloseHandle(FImpl->Info.hThread);
    if (FImpl->Info.hProcess) CloseHandle(FImpl->Info.hProcess);
}

bool TProcess::Start(const String& CommandLine, int ShowCmd, bool CaptureOutput, uint32_t& Error) {
    STARTUPINFOW Si{};
    Si.cb = sizeof Si;
    Si.dwFlags = STARTF_USESHOWWINDOW;
    Si.wShowWindow = static_cast<WORD>(ShowCmd);
    HANDLE OutWrite = nullptr;
    if (CaptureOutput) {
        // TRUE makes both pipe ends inheritable, which the child needs for the write end.
        SECURITY_ATTRIBUTES Sa{sizeof Sa, nullptr, TRUE};
        if (!CreatePipe(&FImpl->OutRead, &OutWrite, &Sa, 0)) {
            Error = GetLastError();
            return false;
        }
        // Takes the read end out of the inheritance again, so that only this process holds it.
        SetHandleInformation(FImpl->OutRead, HANDLE_FLAG_INHERIT, 0);
        Si.dwFlags |= STARTF_USESTDHANDLES;
        Si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
        Si.hStdOutput = OutWrite;
        Si.hStdError = OutWrite;
    }
    // CreateProcessW may write into the command line, so it gets a buffer of its own rather than a
    // constant string.
    std::wstring Cmd = Wide(CommandLine);
    const DWORD Flags = NORMAL_PRIORITY_CLASS | (CaptureOutput ? 0 : CREATE_NEW_CONSOLE);
    // Handles are inherited only when output is captured; otherwise the child gets its own console
    // through Flags.
    const BOOL Ok = CreateProcessW(nullptr, Cmd.data(), nullptr, nullptr, CaptureOutput, Flags, nullptr, nullptr, &Si,
                                   &FImpl->Info);
    // The error is fetched before CloseHandle, which could replace it.
    if (!Ok) Error = GetLastError();
    // The child has its own copy by now. If this one stayed open, ReadOutput would wait forever
    // after the child had ended.
    if (OutWrite) CloseHandle(OutWrite);
    FImpl->Started = Ok != 0;
    return FImpl->Started;
}

TProcess::TWait TProcess::Wait(uint32_t Milliseconds, bool WakeOnInput) {
    if (!FImpl->Started) return TWait::Failed;
    const DWORD Timeout = Milliseconds == UINT32_MAX ? INFINITE : Milliseconds;
    // With one handle, WAIT_OBJECT_0 means the process ended and WAIT_OBJECT_0 + 1 means input
    // came. Only new input wakes the wait, so the caller should empty its message queue before
    // waiting again.
    const DWORD R = WakeOnInput ? MsgWaitForMultipleObjects(1, &FImpl->Info.hProcess, FALSE, Timeout, QS_ALLINPUT)
                                : WaitForSingleObject(FImpl->Info.hProcess, Timeout);
    if (R == WAIT_OBJECT_0) return TWait::Ended;
    if (WakeOnInput && R == WAIT_OBJECT_0 + 1) return TWait::Input;
    if (R == WAIT_TIMEOUT) return TWait::Timeout;
    return TWait::Failed;
}

bool TProcess::HasEnded() { return FImpl->Started && WaitForSingleObject(FImpl->Info.hProcess, 0) == WAIT_OBJECT_0; }

// Gives 0 before a successful start, and the system's 259 (STILL_ACTIVE) while the child runs, so
// the end should be established first with Wait or HasEnded.
uint32_t TProcess::ExitCode() const {
    DWORD Code = 0;
    if (FImpl->Started) GetExitCodeProcess(FImpl->Info.hProcess, &Code);
    return Code;
}

size_t TProcess::ReadOutput(char* Buffer, size_t Size) {
    if (!FImpl->OutRead) return 0;
    DWORD N = 0;
    // Blocks until data arrives. Once the last write handle is closed ReadFile fails, and that is
    // reported as 0, the end of the output.
    if (!ReadFile(FImpl->OutRead, Buffer, static_cast<DWORD>(Size), &N, nullptr)) return 0;
    return N;
}

String FindAssociatedProgram(const String& DocumentFileName) {
    wchar_t Buf[MAX_PATH] = {};
    String Folder = DocumentFileName;
    // Accepts both separators: "C:\docs\a.txt" gives the folder "C:\docs", and a bare file name
    // gives an empty one.
    const size_t Sep = Folder.find_last_of(u"\\/");
    Folder = Sep == String::npos ? String() : Folder.substr(0, Sep);
    const auto R =
        reinterpret_cast<INT_PTR>(FindExecutableW(Wide(DocumentFileName).c_str(), Wide(Folder).c_str(), Buf));
    // FindExecutableW reports success with a value above 32; smaller values are error codes.
    return R > 32 ? FromWide(Buf) : String();
}

bool WindowProcess(uintptr_t Handle, uint32_t& ProcessId, String& ExeFileName) {
    DWORD Pid = 0;
    if (GetWindowThreadProcessId(reinterpret_cast<HWND>(Handle), &Pid) == 0 || Pid == 0) return false;
    // The process list supplies the name without opening the other process, which could be
    // refused.
    HANDLE Snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (Snap == INVALID_HANDLE_VALUE) return false;
    PROCESSENTRY32W E{};
    // Process32FirstW fails unless the structure's size is filled in.
    E.dwSize = sizeof E;
    bool Found = false;
    for (BOOL More = Process32FirstW(Snap, &E); More; More = Process32NextW(Snap, &E)) {
        if (E.th32ProcessID == Pid) {
            // The outputs are written only on a match, so the caller's variables keep their values
            // when the result is false.
            ProcessId = Pid;
            ExeFileName = FromWide(E.szExeFile);
            Found = true;
            break;
        }
    }
    CloseHandle(Snap);
    return Found;
}

namespace {
// Carries the wanted name into the window enumeration and the found handle back out.
struct TFindWindow {
    String ExeFileName;
    HWND Handle = nullptr;
};

// The colon covers paths relative to a drive: "C:tool.exe" gives "tool.exe", just as
// "C:\Apps\tool.exe" does.
String NameOnly(const String& Path) {
    const size_t Sep = Path.find_last_of(u"\\/:");
    return Sep == String::npos ? Path : Path.substr(Sep + 1);
}

// Called for one top-level window at a time; FALSE stops the enumeration at the first match, TRUE
// goes on. Each call takes a new process list through WindowProcess.
BOOL CALLBACK FindWindowProc(HWND Wnd, LPARAM Param) {
    auto* F = reinterpret_cast<TFindWindow*>(Param);
    uint32_t Pid = 0;
    String Exe;
    if (WindowProcess(reinterpret_cast<uintptr_t>(Wnd), Pid, Exe) &&
        CompareText(NameOnly(Exe), NameOnly(F->ExeFileName)) == 0) {
        F->Handle = Wnd;
        return FALSE;
    }
    return TRUE;
}
}  // namespace

uintptr_t WindowFromExeFileName(const String& ExeFileName) {
    TFindWindow F{ExeFileName, nullptr};
    // EnumWindows returns only after the last callback, so passing the address of the local F is
    // valid. With no match the handle stays null and the result is 0.
    EnumWindows(FindWindowProc, reinterpret_cast<LPARAM>(&F));
    return reinterpret_cast<uintptr_t>(F.Handle);
}

bool ForceForegroundWindow(uintptr_t Handle) {
    // A tiny stay-on-top window takes a mouse click at the screen's origin, which gives this process
    // the right to hand the foreground on.
    HWND Helper = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 0, 0, 1, 1,
                                  nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    // The zeroed coordinates, read as absolute, put the click at the corner that the helper window
    // covers.
    INPUT In[2]{};
    In[0].type = In[1].type = INPUT_MOUSE;
    In[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE;
    In[1].mi.dwFlags = MOUSEEVENTF_LEFTUP | MOUSEEVENTF_ABSOLUTE;
    SendInput(2, In, sizeof(INPUT));
    // The helper has to exist until the click is sent and the foreground handed over, so it is
    // destroyed last.
    SetForegroundWindow(reinterpret_cast<HWND>(Handle));
    if (Helper) DestroyWindow(Helper);
    return true;
}

bool PrintDocumentTo(const String& DocFileName, const String& PrinterName) {
    std::wstring Printer = Wide(PrinterName);
    HANDLE P = nullptr;
    // An empty name, or a printer that cannot be opened, falls back to the default printer. If
    // that fails too, P stays null and driver and port remain empty.
    if (Printer.empty() || !OpenPrinterW(Printer.data(), &P, nullptr)) {
        wchar_t Buf[512];
        DWORD N = 512;
        Printer = GetDefaultPrinterW(Buf, &N) ? std::wstring(Buf) : std::wstring();
        if (Printer.empty() || !OpenPrinterW(Printer.data(), &P, nullptr)) P = nullptr;
    }
    std::wstring Driver, Port;
    if (P) {
        DWORD Need = 0;
        // The first call only reports the size needed for the printer's data.
        GetPrinterW(P, 2, nullptr, 0, &Need);
        std::vector<BYTE> Info(Need ? Need : 1);
        if (Need && GetPrinterW(P, 2, Info.data(), Need, &Need)) {
            auto* I2 = reinterpret_cast<PRINTER_INFO_2W*>(Info.data());
            // The structure's pointers refer to memory inside Info, so the texts are copied before
            // that buffer goes away.
            if (I2->pDriverName) Driver = I2->pDriverName;
            if (I2->pPortName) Port = I2->pPortName;
        }
        ClosePrinter(P);
    }
    // The "printto" verb takes printer, driver and port, for example "Office" "Driver" "LPT1:";
    // the quotes hold names with spaces together.
    const std::wstring Params = L"\"" + Printer + L"\" \"" + Driver + L"\" \"" + Port + L"\"";
    ShellExecuteW(nullptr, L"printto", Wide(DocFileName).c_str(), Params.c_str(), nullptr, SW_HIDE);
    return true;
}

namespace {
int CALLBACK BrowseProc(HWND Wnd, UINT Msg, LPARAM, LPARAM Data) {
    if (Msg == BFFM_INITIALIZED) {
        // TRUE says that Data is a path text and not an item list; it is the start folder set in
        // lParam.
        SendMessageW(Wnd, BFFM_SETSELECTIONW, TRUE, Data);
        SendMessageW(Wnd, BFFM_ENABLEOK, 0, TRUE);
    } else if (Msg == BFFM_SELCHANGED) {
        // The dialog may change the OK button with the selection, so it is enabled again after
        // each change.
        SendMessageW(Wnd, BFFM_ENABLEOK, 0, TRUE);
    }
    return 0;
}
}  // namespace

// Folder is both the starting selection and the result; it keeps its value when the user cancels
// or picks an item that has no file system path.
bool BrowseForFolder(const String& Caption, String& Folder) {
    LPITEMIDLIST Root = nullptr;
    // Makes the list of drives the top of the tree, so places above it cannot be chosen.
    SHGetSpecialFolderLocation(nullptr, CSIDL_DRIVES, &Root);
    const std::wstring Title = Wide(Caption), Start = Wide(Folder);
    wchar_t Display[MAX_PATH] = {};
    BROWSEINFOW Bi{};
    Bi.hwndOwner = GetActiveWindow();
    Bi.pidlRoot = Root;
    Bi.pszDisplayName = Display;
    Bi.lpszTitle = Title.c_str();
    Bi.lpfn = BrowseProc;
    // Start and Title are named variables because the dialog uses their pointers until
    // SHBrowseForFolderW returns.
    Bi.lParam = reinterpret_cast<LPARAM>(Start.c_str());
    LPITEMIDLIST Picked = SHBrowseForFolderW(&Bi);
    bool Ok = false;
    if (Picked) {
        wchar_t Path[MAX_PATH];
        if (SHGetPathFromIDListW(Picked, Path)) {
            Folder = FromWide(Path);
            Ok = true;
        }
        // The shell allocated both item lists and the caller has to release them.
        CoTaskMemFree(Picked);
    }
    if (Root) CoTaskMemFree(Root);
    return Ok;
}

}  // namespace OsSystem
