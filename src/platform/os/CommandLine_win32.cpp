// The process's parameters on Windows, split from the command line as the run-time library does:
// blanks and control characters separate, double quotes group and are removed.
#include "platform/os/CommandLine.h"

#include <windows.h>

namespace OsCommandLine {

std::vector<String> SystemParams() {
    const wchar_t* p = GetCommandLineW();
    std::vector<String> args;
    while (p && *p) {
        while (*p && *p <= L' ') ++p;
        if (!*p) break;
        String arg;
        while (*p > L' ') {
            if (*p == L'"') {
                ++p;
                while (*p && *p != L'"') arg.push_back(static_cast<char16_t>(*p++));
                if (*p) ++p;
            } else {
                arg.push_back(static_cast<char16_t>(*p++));
            }
        }
        args.push_back(arg);
    }
    if (!args.empty()) args.erase(args.begin());  // the program
    return args;
}

uint32_t CurrentProcessId() { return GetCurrentProcessId(); }

}  // namespace OsCommandLine
