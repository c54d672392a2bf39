/*
 * Steps an engine by chosen frame times and checks when timers fire, repeat, pause, cancel and
 * finish. Register hands back a shared handle, and the timer then advances inside Engine::Step, so
 * nothing fires between steps except a cancel that asks for completion. Most tests share the
 * completed_ counter through the callback from Count.
 */
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "util/Timer.h"
#include "util/TimerManager.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

class Timers : public ::testing::Test {
protected:
    engine::Engine engine_;
    int completed_ = 0;
    Timer::Action Count() {
        return [this] { ++completed_; };
    }
};

TEST_F(Timers, OneShotFiresOnceAfterItsDuration) {
    auto timer = Timer::Register(0.1f, Count());
    engine_.Step(0.05f);
    EXPECT_EQ(completed_, 0);
    EXPECT_FALSE(timer->IsDone());
    // Elapsed time now equals the duration, and reaching it is enough to fire.
    engine_.Step(0.05f);
    EXPECT_EQ(completed_, 1);
    EXPECT_TRUE(timer->isCompleted());
    EXPECT_TRUE(timer->IsDone());
    for (int i = 0; i < 5; ++i) engine_.Step(0.1f);
    EXPECT_EQ(completed_, 1);
    // A finished timer is dropped from the manager even though the test still holds its handle.
    EXPECT_EQ(TimerManager::Existing()->Count(), 0u);
}

TEST_F(Timers, LoopedTimerRestartsAtItsCadence) {
    auto timer = Timer::Register(0.1f, Count(), {}, true);
    // Ten steps of 0.05 s make 0.5 s, which is five rounds of 0.1 s.
    for (int i = 0; i < 10; ++i) engine_.Step(0.05f);
    EXPECT_EQ(completed_, 5);
    EXPECT_FALSE(timer->IsDone());
    // A long frame fires one round, not a burst.
    engine_.Step(1.0f);
    EXPECT_EQ(completed_, 6);
}

TEST_F(Timers, GameTimeStopsAtTimeScaleZeroRealTimeDoesNot) {
    int game = 0, real = 0;
    Timer::Register(0.1f, [&] { ++game; });
    // The last two arguments are the loop flag and the choice of real time over game time.
    Timer::Register(0.1f, [&] { ++real; }, {}, false, true);
    engine_.SetTimeScale(0.0f);
    engine_.Step(0.2f);
    EXPECT_EQ(game, 0);
    EXPECT_EQ(real, 1);
    engine_.SetTimeScale(1.0f);
    engine_.Step(0.2f);
    EXPECT_EQ(game, 1);
}

TEST_F(Timers, CancelWithCompletionRunsItOnceWithoutNever) {
    // Looped, so this also shows that cancelling with completion ends the timer instead of
    // starting another round.
    auto completing = Timer::Register(5.0f, Count(), {}, true);
    // Adds 100 so that a wrong call here stands out from one by the other timer.
    auto silent = Timer::Register(5.0f, [this] { completed_ += 100; });
    Timer::Cancel(completing, true);
    EXPECT_EQ(completed_, 1) << "at once";
    silent->Cancel(false);
    Timer::Cancel(completing, true);  // already finished: left alone
    // A null handle is accepted and ignored.
    Timer::Cancel(nullptr, true);
    for (int i = 0; i < 10; ++i) engine_.Step(1.0f);
    EXPECT_EQ(completed_, 1);
    EXPECT_TRUE(completing->isCancelled());
    EXPECT_TRUE(silent->IsDone());

    // A finished timer is left alone too.
    auto done = Timer::Register(0.0f, Count());
    engine_.Step(0.01f);
    EXPECT_EQ(completed_, 2);
    Timer::Cancel(done, true);
    EXPECT_EQ(completed_, 2);
}

TEST_F(Timers, CancelFromInsideItsOwnCompletionDoesNotRunItAgain) {
    std::shared_ptr<Timer> timer;
    // Captures the handle variable by reference because it is assigned only after Register
    // returns. The timer must already count as finished while its callback runs, or the cancel
    // inside would call the callback again.
    timer = Timer::Register(0.1f, [&] {
        ++completed_;
        Timer::Cancel(timer, true);
    }, {}, true);
    for (int i = 0; i < 5; ++i) engine_.Step(0.1f);
    EXPECT_EQ(completed_, 1);
    timer.reset();
}

TEST_F(Timers, OwnerDestroyedCancelsWithoutCompletion) {
    engine::Node* owner = engine_.CreateNode("brick");
    auto byNode = Timer::Register(0.1f, Count(), {}, false, false, owner);
    struct Holder : engine::Component {};
    auto* component = engine_.CreateNode("controller")->AddComponent<Holder>();
    auto byComponent = Timer::Register(0.1f, Count(), {}, false, false, component);
    // Brings both timers halfway, so they are destroyed in mid-round.
    engine_.Step(0.05f);
    engine::Destroy(owner);
    engine::Destroy(component);
    // No step has run since Destroy, so the timer has to look at its owner when asked.
    EXPECT_TRUE(byNode->IsDone()) << "reads finished as soon as the owner is going";
    for (int i = 0; i < 4; ++i) engine_.Step(0.05f);
    EXPECT_EQ(completed_, 0);
    EXPECT_TRUE(byComponent->IsDone());
}

TEST_F(Timers, UpdateGetsTheElapsedTimeOfTheRound) {
    std::vector<float> elapsed;
    Timer::Register(0.1f, Count(), [&](float seconds) { elapsed.push_back(seconds); });
    // Six steps make 0.15 s, but the timer completes on the fourth, so the last two produce no
    // update.
    for (int i = 0; i < 6; ++i) engine_.Step(0.025f);
    ASSERT_EQ(elapsed.size(), 4u);
    EXPECT_NEAR(elapsed[0], 0.025f, 1e-6);
    EXPECT_NEAR(elapsed[2], 0.075f, 1e-6);
    EXPECT_FLOAT_EQ(elapsed[3], 0.1f) << "capped at the duration";
    EXPECT_EQ(completed_, 1);
}

TEST_F(Timers, PauseHoldsTheClockUntilResume) {
    auto timer = Timer::Register(0.1f, Count());
    engine_.Step(0.05f);
    timer->Pause();
    // Half a second passes while paused, and the elapsed time stays at 0.05 s.
    for (int i = 0; i < 5; ++i) engine_.Step(0.1f);
    EXPECT_EQ(completed_, 0);
    EXPECT_NEAR(timer->GetTimeElapsed(), 0.05f, 1e-6);
    timer->Resume();
    // Resumes from 0.05 s and reaches 0.09 s, just short; the next step makes 0.11 s and fires.
    engine_.Step(0.04f);
    EXPECT_EQ(completed_, 0);
    engine_.Step(0.02f);
    EXPECT_EQ(completed_, 1);
}

TEST_F(Timers, ChainedTimerAndThrowingCallbacks) {
    engine::LogCapture capture;
    std::vector<std::string> order;
    Timer::Register(0.0f, [&] {
        order.push_back("first");
        // Registered inside the timers phase: first updated next frame.
        Timer::Register(0.0f, [&] { order.push_back("chained"); });
        // Thrown after the chained timer is registered: the error is logged, the neighbour still
        // runs in this frame, and the chained timer survives.
        throw std::runtime_error("merge step failed");
    });
    Timer::Register(0.0f, [&] { order.push_back("neighbour"); });
    engine_.Step(0.01f);
    EXPECT_EQ(order, (std::vector<std::string>{"first", "neighbour"}));
    EXPECT_EQ(capture.Count(engine::LogLevel::Error, "error : merge step failed"), 1u);
    engine_.Step(0.01f);
    EXPECT_EQ(order, (std::vector<std::string>{"first", "neighbour", "chained"}));
}

TEST_F(Timers, EngineGoingAwayFinishesItsTimers) {
    std::shared_ptr<Timer> timer;
    {
        engine::Engine inner;
        // Two engines exist here and the timer belongs to the inner one, so stepping the outer one
        // afterwards can't fire it.
        timer = Timer::Register(0.1f, Count());
    }
    EXPECT_TRUE(timer->IsDone());
    engine_.Step(1.0f);
    EXPECT_EQ(completed_, 0);
}

// Uses no fixture, because the fixture would bring an engine. Callers get a cancelled timer rather
// than null, so they can use the handle without checking it.
TEST(TimersWithoutEngine, AnswerACancelledTimer) {
    engine::LogCapture capture;
    auto timer = Timer::Register(0.1f, [] {});
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->isCancelled());
    EXPECT_EQ(capture.Count(engine::LogLevel::Error, "Timer.Register: no running engine"), 1u);
}

}  // namespace
