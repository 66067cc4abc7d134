// What the host program needs of the operating system: loading the export module at run time, its
// command line and console in UTF-8, whether an output is a terminal, and file names for the standard
// library. One implementation per system (HostSystem_posix.cpp, HostSystem_win32.cpp).
#pragma once

#include "platform/rtl/String.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace KvoHost {

// A loaded module. Not copyable; the destructor unloads it, which runs the module's shut-down.
class TModule {
public:
    TModule() = default;
    ~TModule();
    TModule(const TModule&) = delete;
    TModule& operator=(const TModule&) = delete;

    // Loads the module at Path; false with the system's reason in Error.
    bool Load(const std::string& Path, std::string& Error);
    // The address of an exported function, nullptr when the module has none of that name.
    void* Symbol(const char* Name) const;
    void Unload();

private:
    void* FHandle = nullptr;
};

// The module's file name as the build makes it ("libKVOCompact.so", "KVOCompact.dll").
const char* DefaultModuleName();
// The running program's full path.
std::string ProgramPath();
// The command line as UTF-8 texts, the program first.
std::vector<std::string> CommandLine(int argc, char** argv);
// Sets the console up for UTF-8 output.
void PrepareConsole();
bool IsTerminal(std::FILE* Stream);
// A library path ("folder\name", either separator) as the standard library's path.
std::filesystem::path NativePath(const String& Path);

}  // namespace KvoHost
