// Runs a shell command for the tests of the programs and scripts, and gives what it printed.
#pragma once

#include <cstdio>
#include <string>
#include <sys/wait.h>

// Runs Cmd through the shell; its exit status (-1 when a signal ended it), with its standard output in
// Output (standard error too when Cmd sends it there).
inline int RunCommand(const std::string& Cmd, std::string& Output) {
    Output.clear();
    FILE* p = ::popen(Cmd.c_str(), "r");
    if (!p) return -1;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) Output.append(buf, n);
    const int status = ::pclose(p);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
