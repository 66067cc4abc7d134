// The unit-controller pattern: every unit that keeps unit-level state has a TUnitController in its
// own namespace with static Initialization and Finalization, which the start-up list calls once each.
// The markers below name each controller's ordering index; nothing reads them, the start-up list's
// order is what counts.
#pragma once

#include <cstdint>
#include <mutex>

class UnitControllerAttribute {};

class TCommonAttribute {
public:
    explicit TCommonAttribute(int32_t AIndex) : FIndex(AIndex) {}
    int32_t GetIndex() const { return FIndex; }
    void SetIndex(int32_t AValue) { FIndex = AValue; }

private:
    int32_t FIndex;
};

class InitAttribute : public TCommonAttribute {
    using TCommonAttribute::TCommonAttribute;
};
class DoneAttribute : public TCommonAttribute {
    using TCommonAttribute::TCommonAttribute;
};

namespace UnitController {
// The unit-wide lock, present between start-up and shut-down; nothing in the library enters it.
std::mutex* CriticalSection();

struct TUnitController {
    static void Initialization();
    static void Finalization();
};
}  // namespace UnitController
