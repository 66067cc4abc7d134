// A unit's state that its first use builds: one build however many threads ask at once, the same
// object for all of them, and a new build after a reset.
#include "platform/rtl/UnitState.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

std::atomic<int> GBuilds{0};

struct TState {
    int Build = 0;
};

std::unique_ptr<TState> Build() {
    auto s = std::make_unique<TState>();
    s->Build = ++GBuilds;
    // A slow build, so that the threads that come later find it under way.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return s;
}

TLazyUnitState<TState> GState;

}  // namespace

TEST(LazyUnitState, ThreadsThatAskAtOnceShareOneBuild) {
    GBuilds = 0;
    GState.Reset();
    EXPECT_FALSE(GState.Assigned());
    constexpr int Threads = 8;
    std::vector<const TState*> seen(Threads, nullptr);
    std::vector<std::thread> threads;
    for (int i = 0; i < Threads; ++i) threads.emplace_back([&seen, i] { seen[i] = &GState.Get(&Build); });
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(GBuilds, 1);
    for (const TState* s : seen) EXPECT_EQ(s, seen[0]);
    EXPECT_TRUE(GState.Assigned());

    // A reset frees the state; the next use builds a new one.
    GState.Reset();
    EXPECT_FALSE(GState.Assigned());
    EXPECT_EQ(GState.Get(&Build).Build, 2);
    GState.Reset();
}

TEST(LazyStep, RunsOnceWhenArmedAgainAfterEachArmAndAgainAfterARaise) {
    TLazyStep step;
    std::atomic<int> runs{0};
    auto count = [&runs] {
        ++runs;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    };
    step.Run(count);
    EXPECT_EQ(runs, 0);  // not armed: nothing to run
    step.Arm();
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) threads.emplace_back([&] { step.Run(count); });
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(runs, 1);
    step.Run(count);
    EXPECT_EQ(runs, 1);

    // A step that raises stays armed; a disarmed one does not run.
    step.Arm();
    EXPECT_THROW(step.Run([] { throw std::runtime_error("refused"); }), std::runtime_error);
    step.Run(count);
    EXPECT_EQ(runs, 2);
    step.Arm();
    step.Disarm();
    step.Run(count);
    EXPECT_EQ(runs, 2);
}
