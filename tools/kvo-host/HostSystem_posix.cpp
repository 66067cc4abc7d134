// The host's system calls on Linux: dlopen, /proc/self/exe, isatty.
#include "HostSystem.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>

namespace KvoHost {

TModule::~TModule() { Unload(); }

// Unloads first, so the object holds one handle at most. RTLD_NOW resolves the functions the
// module needs at once, so a missing one fails here with a reason and not in the middle of a run.
bool TModule::Load(const std::string& Path, std::string& Error) {
    Unload();
    FHandle = dlopen(Path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!FHandle) {
        const char* why = dlerror();
        Error = why ? why : "cannot load " + Path;
        return false;
    }
    return true;
}

// dlsym takes a null handle as a search of the whole program, so the test keeps an unloaded module
// from yielding another library's function.
void* TModule::Symbol(const char* Name) const { return FHandle ? dlsym(FHandle, Name) : nullptr; }

void TModule::Unload() {
    if (FHandle) dlclose(FHandle);
    // Cleared so that the destructor does not close the handle again after an explicit Unload.
    FHandle = nullptr;
}

const char* DefaultModuleName() { return "libKVOCompact.so"; }

std::string ProgramPath() {
    char buf[PATH_MAX];
    // readlink writes no end mark, so the text is built from the returned length.
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

std::vector<std::string> CommandLine(int argc, char** argv) { return std::vector<std::string>(argv, argv + argc); }

void PrepareConsole() {}

bool IsTerminal(std::FILE* Stream) { return isatty(fileno(Stream)) == 1; }

std::filesystem::path NativePath(const String& Path) {
    std::string p = StringToUtf8(Path);
    for (char& c : p)
        if (c == '\\') c = '/';
    return std::filesystem::path(p);
}

}  // namespace KvoHost
