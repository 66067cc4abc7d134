// The path helpers that need no system call.
#include "platform/os/Paths.h"

namespace {
// Splits a path at its last separator, "\" or "/", whichever comes later.
size_t LastSeparator(const String& p) { return p.find_last_of(u"\\/"); }
}  // namespace

String ExtractFileDir(const String& Path) {
    const size_t i = LastSeparator(Path);
    if (i == String::npos) return String();
    // The root keeps its separator: "/a" gives "/".
    if (i == 0) return Path.substr(0, 1);
    return Path.substr(0, i);
}

String ExtractFileName(const String& Path) {
    const size_t i = LastSeparator(Path);
    return i == String::npos ? Path : Path.substr(i + 1);
}
