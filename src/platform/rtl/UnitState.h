// The module-level state of a unit that builds it in its Initialization and frees it in its
// Finalization. It is a plain pointer underneath, so a global of this type needs no constructor or
// destructor at load and unload; state read before start-up (a test, a tool) is built on first use.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>

template <typename T> class TUnitState {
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
    T* FState = nullptr;  // owned
};

// The lock of a unit's state that is built on first use. Unlike std::mutex (which needs a constructor
// and a destructor on Windows) it is constant-initialised and needs no destructor, so that a global of
// it costs nothing at load and unload. It is held only while a state is built or freed, rarely and
// briefly; a thread that finds it taken yields until it is free.
class TUnitStateLock {
public:
    constexpr TUnitStateLock() = default;
    void lock() {
        while (FTaken.test_and_set(std::memory_order_acquire)) std::this_thread::yield();
    }
    void unlock() { FTaken.clear(std::memory_order_release); }

private:
    std::atomic_flag FTaken;  // clear
};

// The state of a unit that its start-up need not build: the first use builds it, on whichever thread
// comes first, while any other thread that wants it waits; later uses take it without a lock. Reset
// (the unit's shut-down, or a new start) frees it, and the next use builds it again. Like TUnitState it
// needs no constructor or destructor at load and unload.
template <typename T> class TLazyUnitState {
public:
    constexpr TLazyUnitState() = default;

    T& Get(std::unique_ptr<T> (*Build)()) {
        if (T* State = FState.load(std::memory_order_acquire)) return *State;
        std::lock_guard<TUnitStateLock> Lock(FLock);
        T* State = FState.load(std::memory_order_relaxed);
        if (State == nullptr) {
            State = Build().release();
            FState.store(State, std::memory_order_release);
        }
        return *State;
    }
    void Reset() {
        std::lock_guard<TUnitStateLock> Lock(FLock);
        delete FState.exchange(nullptr, std::memory_order_acq_rel);
    }
    bool Assigned() const { return FState.load(std::memory_order_acquire) != nullptr; }

private:
    std::atomic<T*> FState{nullptr};  // owned
    TUnitStateLock FLock;             // held while the state is built or freed
};

// A step of a unit's start-up left to the first use after it. Arm (the start-up) leaves the step to
// run; Run runs it, once, on whichever thread comes first, while any other thread that comes waits for
// it; Disarm (the shut-down) drops it. A step that raises stays armed: the next use runs it again.
class TLazyStep {
public:
    constexpr TLazyStep() = default;

    template <typename TStep> void Run(TStep&& Step) {
        if (!FArmed.load(std::memory_order_acquire)) return;
        std::lock_guard<TUnitStateLock> Lock(FLock);
        if (!FArmed.load(std::memory_order_relaxed)) return;
        Step();
        FArmed.store(false, std::memory_order_release);
    }
    void Arm() { Set(true); }
    void Disarm() { Set(false); }

private:
    void Set(bool Armed) {
        std::lock_guard<TUnitStateLock> Lock(FLock);
        FArmed.store(Armed, std::memory_order_release);
    }

    std::atomic<bool> FArmed{false};
    TUnitStateLock FLock;  // held while the step runs
};

static_assert(std::is_trivially_destructible_v<TLazyUnitState<int>> && std::is_trivially_destructible_v<TLazyStep>,
              "a unit's global state must need no destructor");
