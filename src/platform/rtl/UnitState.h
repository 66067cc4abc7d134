// The module-level state of a unit that builds it in its Initialization and frees it in its
// Finalization. It is a plain pointer underneath, so a global of this type needs no constructor or
// destructor at load and unload; state read before start-up (a test, a tool) is built on first use.
#pragma once

#include <memory>

template <typename T>
class TUnitState {
public:
    constexpr TUnitState() = default;

    // The state, built by Start when there is none yet.
    const T& Get(void (*Start)()) {
        if (FState == nullptr) Start();
        return *FState;
    }
    T& GetMutable(void (*Start)()) {
        if (FState == nullptr) Start();
        return *FState;
    }
    void Set(std::unique_ptr<T> State) {
        Reset();
        FState = State.release();
    }
    void Reset() {
        delete FState;
        FState = nullptr;
    }
    bool Assigned() const { return FState != nullptr; }

private:
    T* FState = nullptr;   // owned
};
