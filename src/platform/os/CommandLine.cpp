// The parameters in use: the system's, or a test's set.
#include "platform/os/CommandLine.h"

#include "platform/os/Paths.h"

namespace OsCommandLine {

namespace {

// Heap-held so that nothing is destroyed at process exit; freed by ResetParams.
std::vector<String>* Replaced = nullptr;

}  // namespace

int ParamCount() {
    if (Replaced) return static_cast<int>(Replaced->size());
    return static_cast<int>(SystemParams().size());
}

String ParamStr(int Index) {
    if (Index == 0) return HostProgramPath();
    if (Index < 0) return String();
    if (Replaced) return Index <= static_cast<int>(Replaced->size()) ? (*Replaced)[Index - 1] : String();
    const std::vector<String> params = SystemParams();
    return Index <= static_cast<int>(params.size()) ? params[Index - 1] : String();
}

void SetParams(const std::vector<String>& Params) {
    if (Replaced) *Replaced = Params;
    else Replaced = new std::vector<String>(Params);
}

void ResetParams() {
    delete Replaced;
    Replaced = nullptr;
}

}  // namespace OsCommandLine
