// The process's parameters on Linux: /proc/self/cmdline, one NUL-terminated argument each.
#include "platform/os/CommandLine.h"

#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>

namespace OsCommandLine {

// Reads the process's own argument list afresh on each call, splits it at the NUL bytes, converts
// each piece from UTF-8 and drops the program name.
std::vector<String> SystemParams() {
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<String> args;
    size_t start = 0;
    while (start < all.size()) {
        size_t end = all.find('\0', start);
        // A last argument without its NUL still counts; two NULs in a row give an empty argument,
        // which is kept.
        if (end == std::string::npos) end = all.size();
        args.push_back(Utf8ToString(std::string_view(all).substr(start, end - start)));
        start = end + 1;
    }
    if (!args.empty()) args.erase(args.begin());  // the program
    return args;
}

uint32_t CurrentProcessId() { return static_cast<uint32_t>(getpid()); }

}  // namespace OsCommandLine
