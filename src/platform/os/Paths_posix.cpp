// Program and module paths on Linux: /proc/self/exe and the dynamic linker's record of this code.
#include "platform/os/Paths.h"

#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

#include <string>

// Gets each path from the system as UTF-8 and returns it as the library's text. A path that cannot
// be had comes back empty, except that the module's falls back to the program's.
const Char PathDelim = u'/';

String HostProgramPath() {
    std::string buf(PATH_MAX, '\0');
    const ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size());
    if (n <= 0) return String();
    // readlink writes no closing zero; n is the length.
    buf.resize(static_cast<size_t>(n));
    return Utf8ToString(buf);
}

String GetCurrentDir() {
    std::string buf(PATH_MAX, '\0');
    if (!getcwd(buf.data(), buf.size())) return String();
    buf.resize(std::char_traits<char>::length(buf.c_str()));
    return Utf8ToString(buf);
}

bool SetCurrentDir(const String& Dir) {
    std::string p = StringToUtf8(Dir);
    for (char& c : p)
        if (c == '\\') c = '/';
    return chdir(p.c_str()) == 0;
}

String ThisModulePath() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&ThisModulePath), &info) == 0 || !info.dli_fname) return HostProgramPath();
    const std::string name = info.dli_fname;
    // A bare name tells no folder, so it cannot serve as a full path.
    if (name.empty() || name.find('/') == std::string::npos) return HostProgramPath();
    char real[PATH_MAX];
    // Resolves links and relative parts; if that fails, the linker's name stands.
    if (realpath(name.c_str(), real)) return Utf8ToString(real);
    return Utf8ToString(name);
}
