// Sets (Value) or removes (nullptr) a variable of this process's environment, on both systems.
#pragma once

#include <cstdlib>

inline void SetTestEnv(const char* Name, const char* Value) {
#ifdef _WIN32
    _putenv_s(Name, Value ? Value : "");
#else
    if (Value) ::setenv(Name, Value, 1);
    else ::unsetenv(Name);
#endif
}
