// Loads KVOCompact.dll as the suite does and checks its exports.
#include <windows.h>

#include <cstdio>

static int passed = 0, failed = 0;

static void Check(bool ok, const char* what) {
    if (ok) {
        ++passed;
    } else {
        ++failed;
        std::printf("FAILED: %s\n", what);
    }
}

int main(int argc, char** argv) {
    const char* path = argc > 1 ? argv[1] : "KVOCompact.dll";
    HMODULE lib = LoadLibraryA(path);
    Check(lib != nullptr, "LoadLibrary");
    if (lib) {
        typedef unsigned(__stdcall * GetDecSepFn)(unsigned);
        auto fn = reinterpret_cast<GetDecSepFn>(reinterpret_cast<void*>(GetProcAddress(lib, "GetDecSep")));
        Check(fn != nullptr, "GetDecSep by name");
        if (fn) Check((fn(',') & 0xFFFF) == '.', "GetDecSep(',') is '.'");
        FreeLibrary(lib);
    }
    std::printf("%d passed, %d failed\n", passed, failed);
    return failed == 0 ? 0 : 1;
}
