// The module's start-up and shut-down: one ordered list of the units' Initialization and Finalization.
// The module's load hook runs it, test programs run it from their main. Each step is guarded: a failing
// step is written to standard error and the daily log, and the next step runs.
#pragma once

#include <cstddef>

namespace Startup {

struct TUnitStep {
    const char* Name;
    void (*Initialization)();  // may be null
    void (*Finalization)();    // may be null
};

// The list in start-up order.
const TUnitStep* Steps(size_t& Count);

// Runs every Initialization in order, once; later calls do nothing until Finalize.
void Initialize() noexcept;
// Runs the Finalization of every unit that was started, in reverse order.
void Finalize() noexcept;
bool IsInitialized();

}  // namespace Startup
