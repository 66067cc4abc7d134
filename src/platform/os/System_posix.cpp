// The operating system on Linux. Desktop services (windows, printing, folder browser) have no
// counterpart here and answer false, 0 or empty.
#include "platform/os/System.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

// Answers the questions about machine, user, environment and folders from the C library,
// environment variables and /proc, converting between String and UTF-8 at each border. A child
// process runs through the shell: Start stores its pid and pipe in TImpl, and Wait, HasEnded and
// the destructor all go through Reap, which records the exit code once. ExitCode only reads what
// Reap has stored, so Wait or HasEnded must have seen the end first.
extern char** environ;

namespace OsSystem {

String ComputerName() {
    // The zeroed buffer and the size of 255 keep a terminator in place even when the name is cut.
    char Buf[256] = {};
    if (gethostname(Buf, sizeof Buf - 1) != 0) return String();
    return Utf8ToString(Buf);
}

String UserName() {
    // The account entry of the effective user comes first; USER is only the fallback when there is
    // none.
    if (const passwd* P = getpwuid(geteuid()); P && P->pw_name) return Utf8ToString(P->pw_name);
    if (const char* U = std::getenv("USER")) return Utf8ToString(U);
    return String();
}

std::optional<String> GetEnv(const String& Name) {
    const char* V = std::getenv(StringToUtf8(Name).c_str());
    if (V == nullptr) return std::nullopt;
    return Utf8ToString(V);
}

bool SetEnv(const String& Name, const String& Value) {
    return setenv(StringToUtf8(Name).c_str(), StringToUtf8(Value).c_str(), 1) == 0;
}

// Copies the text and replaces references in one pass, so a "$" inside an inserted value is not
// expanded again. An unset variable becomes empty, an unclosed "${" gives nullopt, and a "$" with
// no name after it stays, as in "${}" or "a$".
std::optional<String> ExpandVariables(const String& Str) {
    String Out;
    for (size_t I = 0; I < Str.size(); ++I) {
        if (Str[I] != u'$' || I + 1 == Str.size()) {
            Out += Str[I];
            continue;
        }
        size_t Start = I + 1, End;
        const bool Braced = Str[Start] == u'{';
        if (Braced) {
            End = Str.find(u'}', Start);
            if (End == String::npos) return std::nullopt;
            ++Start;
        } else {
            End = Start;
            while (End < Str.size() && (Str[End] == u'_' || (Str[End] < 128 && std::isalnum(Str[End])))) ++End;
        }
        if (End == Start) {
            Out += Str[I];
            continue;
        }
        Out += GetEnv(Str.substr(Start, End - Start)).value_or(String());
        I = Braced ? End : End - 1;
    }
    return Out;
}

String TempFolder() {
    String T = GetEnv(u"TMPDIR").value_or(String());
    // An empty TMPDIR counts as unset, which also makes the back() below valid.
    if (T.empty()) T = u"/tmp";
    if (T.back() != u'/') T += u'/';
    return T;
}

String SpecialFolder(int CSIDL) {
    const String Home = GetEnv(u"HOME").value_or(String());
    // A variable that is set wins; otherwise the fallback goes under the home folder. With neither
    // known the result is empty, not a path starting at the root.
    auto Xdg = [&](const char16_t* Var, const char16_t* Fallback) {
        String V = GetEnv(Var).value_or(String());
        return V.empty() && !Home.empty() ? Home + Fallback : V;
    };
    switch (CSIDL) {
    case CSIDL_PERSONAL_ID: return Home;
    case CSIDL_APPDATA_ID: return Xdg(u"XDG_CONFIG_HOME", u"/.config");
    case CSIDL_LOCAL_APPDATA_ID: return Xdg(u"XDG_DATA_HOME", u"/.local/share");
    case CSIDL_COMMON_APPDATA_ID: return u"/var/lib";
    case CSIDL_PROGRAM_FILES_ID: return u"/opt";
    default: return String();
    }
}

bool ReadFileVersion(const String&, TFileVersionData&) { return false; }
std::optional<String> QueryFileVersionString(const TFileVersionData&, const String&) { return std::nullopt; }

uint32_t TerminalSessionId() { return 0; }
String TerminalClientName() { return String(); }

bool IsDebuggerPresent() {
    std::ifstream In("/proc/self/status");
    std::string Line;
    // The number after the 10 characters of "TracerPid:" is the tracing process, 0 for none. If
    // the file cannot be opened the loop does not run and the answer is false.
    while (std::getline(In, Line))
        if (Line.rfind("TracerPid:", 0) == 0) return std::atoi(Line.c_str() + 10) != 0;
    return false;
}

String SystemErrorMessage(uint32_t Code) { return Utf8ToString(std::strerror(static_cast<int>(Code))); }
uint32_t LastError() { return static_cast<uint32_t>(errno); }

struct TProcess::TImpl {
    pid_t Pid = -1;
    int OutFd = -1;
    bool Ended = false;
    uint32_t Exit = 0;

    // Collects the child's status at most once; Ended guards against waiting again on a pid the
    // system may have reused. With WNOHANG a running child gives false. A child ended by a signal
    // reports 128 plus its number, so signal 9 gives 137.
    bool Reap(int Flags) {
        if (Ended) return true;
        int Status = 0;
        const pid_t R = waitpid(Pid, &Status, Flags);
        if (R != Pid) return false;
        Ended = true;
        Exit = WIFEXITED(Status) ? static_cast<uint32_t>(WEXITSTATUS(Status))
                                 : 128u + static_cast<uint32_t>(WTERMSIG(Status));
        return true;
    }
};

TProcess::TProcess() : FImpl(std::make_unique<TImpl>()) {}

TProcess::~TProcess() {
    if (FImpl->OutFd >= 0) close(FImpl->OutFd);
    // A child that still runs is left running; reap it later without blocking when it has ended.
    if (FImpl->Pid > 0) FImpl->Reap(WNOHANG);
}

// The shell parses the command line, so a program that is not found still counts as started and
// shows up as exit code 127.
bool TProcess::Start(const String& CommandLine, int, bool CaptureOutput, uint32_t& Error) {
    const std::string Cmd = StringToUtf8(CommandLine);
    int Pipe[2] = {-1, -1};
    posix_spawn_file_actions_t Actions;
    posix_spawn_file_actions_init(&Actions);
    if (CaptureOutput) {
        // O_CLOEXEC closes both pipe ends in the child at exec; the copies made by dup2 on
        // descriptors 1 and 2 stay open.
        if (pipe2(Pipe, O_CLOEXEC) != 0) {
            Error = static_cast<uint32_t>(errno);
            posix_spawn_file_actions_destroy(&Actions);
            return false;
        }
        posix_spawn_file_actions_adddup2(&Actions, Pipe[1], 1);
        posix_spawn_file_actions_adddup2(&Actions, Pipe[1], 2);
    }
    char Sh[] = "/bin/sh", C[] = "-c";
    char* Argv[] = {Sh, C, const_cast<char*>(Cmd.c_str()), nullptr};
    pid_t Pid = -1;
    const int R = posix_spawn(&Pid, "/bin/sh", &Actions, nullptr, Argv, environ);
    posix_spawn_file_actions_destroy(&Actions);
    // The parent must drop its write end, or ReadOutput would never see the end of the output.
    if (CaptureOutput) close(Pipe[1]);
    if (R != 0) {
        if (CaptureOutput) close(Pipe[0]);
        // posix_spawn returns the error number itself and need not set errno.
        Error = static_cast<uint32_t>(R);
        return false;
    }
    FImpl->Pid = Pid;
    FImpl->OutFd = CaptureOutput ? Pipe[0] : -1;
    return true;
}

TProcess::TWait TProcess::Wait(uint32_t Milliseconds, bool) {
    if (FImpl->Pid <= 0) return TWait::Failed;
    if (Milliseconds == UINT32_MAX) return FImpl->Reap(0) ? TWait::Ended : TWait::Failed;
    // Checked in short steps: a child process has no descriptor to wait on here.
    for (uint32_t Waited = 0;; Waited += 5) {
        // Testing before the time check lets a child that ended during the last pause count as
        // Ended. With 12 ms the tests fall at 0, 5, 10 and 15, then Timeout; with 0 there is one
        // test.
        if (FImpl->Reap(WNOHANG)) return TWait::Ended;
        if (Waited >= Milliseconds) return TWait::Timeout;
        poll(nullptr, 0, 5);
    }
}

bool TProcess::HasEnded() { return FImpl->Pid > 0 && FImpl->Reap(WNOHANG); }
uint32_t TProcess::ExitCode() const { return FImpl->Exit; }

// Blocks until output arrives or the last write end closes; an interrupted read is repeated, and
// an error reads as the end.
size_t TProcess::ReadOutput(char* Buffer, size_t Size) {
    if (FImpl->OutFd < 0) return 0;
    for (;;) {
        const ssize_t N = read(FImpl->OutFd, Buffer, Size);
        if (N < 0 && errno == EINTR) continue;
        return N > 0 ? static_cast<size_t>(N) : 0;
    }
}

String FindAssociatedProgram(const String&) { return String(); }
uintptr_t WindowFromExeFileName(const String&) { return 0; }
bool ForceForegroundWindow(uintptr_t) { return false; }
bool WindowProcess(uintptr_t, uint32_t&, String&) { return false; }
bool PrintDocumentTo(const String&, const String&) { return false; }
bool BrowseForFolder(const String&, String&) { return false; }

}  // namespace OsSystem
