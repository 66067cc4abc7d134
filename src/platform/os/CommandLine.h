// The program's command line as the run-time library gives it: ParamStr(0) is the program, 1 to
// ParamCount the parameters; and the id of the running process. Tests put parameters of their own in
// place of the process's.
#pragma once

#include "platform/rtl/String.h"

#include <cstdint>
#include <vector>

namespace OsCommandLine {

int ParamCount();
// Empty outside 0..ParamCount.
String ParamStr(int Index);

// Puts these parameters (1 on; ParamStr(0) stays the program) in place of the process's, until
// ResetParams.
void SetParams(const std::vector<String>& Params);
void ResetParams();

// The process's parameters, read from the system.
std::vector<String> SystemParams();

uint32_t CurrentProcessId();

}  // namespace OsCommandLine
