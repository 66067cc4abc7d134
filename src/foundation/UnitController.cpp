// The unit controller's own state: the unit-wide lock.
#include "foundation/UnitController.h"

#include "platform/rtl/StartupCode.h"

namespace UnitController {
namespace {
std::mutex* GLock = nullptr;
}  // namespace

std::mutex* CriticalSection() { return GLock; }

VELMORA_STARTUP_CODE void TUnitController::Initialization() {
    if (GLock == nullptr) GLock = new std::mutex();
}

void TUnitController::Finalization() {
    delete GLock;
    GLock = nullptr;
}
}  // namespace UnitController
