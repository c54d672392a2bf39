/*
 * Drives the Loom action queue by stepping an engine one frame at a time and checking which queued
 * lambdas have appended to ran_. Loom's state is static, so the fixture resets it on both sides of
 * every test. Tests that queue from worker threads call Loom::Initialize on the main thread first,
 * then step the engine there to run the work.
 */
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "util/Loom.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>
#include <vector>

namespace {

class LoomQueue : public ::testing::Test {
protected:
    void SetUp() override { Loom::ResetForTests(); }
    // Runs before the fixture's members are destroyed, so actions still queued go while engine_
    // and ran_, which they reach through this, are alive.
    void TearDown() override { Loom::ResetForTests(); }
    engine::Engine engine_;
    std::vector<std::string> ran_;
};

TEST_F(LoomQueue, RunsOnAComponentOfItsOwnThatSurvivesSceneChanges) {
    Loom::QueueOnMainThread([this] { ran_.push_back("a"); });
    engine::Node* node = engine_.Find("LoomRunner");
    ASSERT_NE(node, nullptr) << "made on first use";
    EXPECT_TRUE(node->IsPersistent());
    EXPECT_TRUE(ran_.empty()) << "never at once, always in a frame";
    // The scene is cleared while the action is still pending, so the action only runs if its node
    // outlives the clear.
    engine_.ClearScene();
    engine_.Step(0.016f);
    EXPECT_EQ(ran_, std::vector<std::string>{"a"});
}

TEST_F(LoomQueue, ActionQueuedDuringARunWaitsForTheNextFrame) {
    Loom::QueueOnMainThread([this] {
        ran_.push_back("outer");
        Loom::QueueOnMainThread([this] { ran_.push_back("inner"); });
        // A negative delay counts as no delay: this joins the plain actions and keeps its place
        // behind "inner".
        Loom::QueueOnMainThread([this] { ran_.push_back("inner, negative delay"); }, -1.0f);
    });
    engine_.Step(0.016f);
    EXPECT_EQ(ran_, std::vector<std::string>{"outer"});
    engine_.Step(0.016f);
    EXPECT_EQ(ran_, (std::vector<std::string>{"outer", "inner", "inner, negative delay"}));
}

TEST_F(LoomQueue, ZeroDelayRunsNextFrameAndADelayWaitsForGameTime) {
    Loom::QueueOnMainThread([this] { ran_.push_back("0.1 s"); }, 0.1f);
    Loom::QueueOnMainThread([this] { ran_.push_back("now"); }, 0.0f);
    Loom::QueueOnMainThread([this] { ran_.push_back("0.1 s, second"); }, 0.1f);
    // Game time is now 0.05 s, so neither 0.1 s action is due; the next step reaches 0.1 s and
    // releases both.
    engine_.Step(0.05f);
    EXPECT_EQ(ran_, std::vector<std::string>{"now"});
    engine_.Step(0.05f);
    // Plain actions first, then the delayed ones in queuing order.
    EXPECT_EQ(ran_, (std::vector<std::string>{"now", "0.1 s", "0.1 s, second"}));
    EXPECT_EQ(Loom::DelayedCount(), 0u);
}

TEST_F(LoomQueue, FrozenGameClockHoldsDelays) {
    Loom::QueueOnMainThread([this] { ran_.push_back("late"); }, 0.1f);
    engine_.SetTimeScale(0.0f);
    // Five unscaled seconds pass, fifty times the delay, but at scale 0 they add nothing to game
    // time.
    for (int i = 0; i < 5; ++i) engine_.Step(1.0f);
    EXPECT_TRUE(ran_.empty());
    engine_.SetTimeScale(1.0f);
    engine_.Step(0.1f);
    EXPECT_EQ(ran_, std::vector<std::string>{"late"});
}

TEST_F(LoomQueue, ThrowingActionIsLoggedAndTheRunGoesOn) {
    engine::LogCapture capture;
    // The exception must neither escape Step nor drop the action queued behind it.
    Loom::QueueOnMainThread([] { throw std::runtime_error("ad callback broke"); });
    Loom::QueueOnMainThread([this] { ran_.push_back("after"); });
    engine_.Step(0.016f);
    EXPECT_EQ(ran_, std::vector<std::string>{"after"});
    EXPECT_EQ(capture.Count(engine::LogLevel::Error, "error : ad callback broke"), 1u);
}

TEST_F(LoomQueue, ThreadsQueuingConcurrentlyLoseNothingAndRunOnTheMainThreadInOrder) {
    constexpr int kThreads = 4;
    constexpr int kEach = 500;
    // The runner is otherwise made on first use, which here would happen on a worker.
    Loom::Initialize();
    const auto mainThread = std::this_thread::get_id();
    std::vector<std::vector<int>> seen(kThreads);
    // Plain int and plain vectors suffice because the actions that write them run on the thread
    // that reads them; only finished is shared with the workers.
    int offMain = 0;
    std::atomic<int> finished{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i)
                Loom::QueueOnMainThread([&, t, i] {
                    if (std::this_thread::get_id() != mainThread) ++offMain;
                    seen[std::size_t(t)].push_back(i);
                });
            ++finished;
        });
    // Frames run while the workers queue.
    int frames = 0;
    auto total = [&] {
        std::size_t n = 0;
        for (auto& list : seen) n += list.size();
        return n;
    };
    // Ends once all workers have finished queuing and 4 * 500 = 2000 actions have run. The frame
    // cap turns a lost action into a failed check below instead of an endless loop.
    while ((finished < kThreads || total() < std::size_t(kThreads * kEach)) && frames < 100000) {
        engine_.Step(0.001f);
        ++frames;
    }
    for (auto& thread : threads) thread.join();
    engine_.Step(0.001f);
    EXPECT_EQ(offMain, 0);
    for (int t = 0; t < kThreads; ++t) {
        ASSERT_EQ(seen[std::size_t(t)].size(), std::size_t(kEach)) << "thread " << t;
        // Order is promised per queuing thread only; how the four threads interleave is left open.
        for (int i = 0; i < kEach; ++i) ASSERT_EQ(seen[std::size_t(t)][std::size_t(i)], i) << "thread " << t;
    }
}

TEST_F(LoomQueue, DelayFromAnotherThreadCountsFromTheGameClock) {
    Loom::Initialize();
    engine_.Step(10.0f);
    // Joined before the next step, so the action is queued at 10.0 s of game time. The steps then
    // reach 10.25 s, too early, and 10.55 s, past the due time.
    std::thread worker([this] { Loom::QueueOnMainThread([this] { ran_.push_back("late"); }, 0.5f); });
    worker.join();
    engine_.Step(0.25f);
    EXPECT_TRUE(ran_.empty()) << "due at 10.5 s of game time, not at 0.5 s";
    engine_.Step(0.3f);
    EXPECT_EQ(ran_, std::vector<std::string>{"late"});
}

TEST_F(LoomQueue, WorkFromAnotherThreadWakesTheEngine) {
    Loom::Initialize();
    int wakes = 0;
    engine::HostLink link;
    link.wake = [&wakes] { ++wakes; };
    engine_.AttachHost(link);
    std::thread worker([] { Loom::QueueOnMainThread([] {}); });
    worker.join();
    // The join comes before this read, so a plain int is enough even if wake was called on the
    // worker.
    EXPECT_EQ(wakes, 1);
    EXPECT_TRUE(engine_.WantsNextFrame());
    // The host link captures the local wakes by reference, so it is detached before that variable
    // goes away.
    engine_.DetachHost();
}

}  // namespace
