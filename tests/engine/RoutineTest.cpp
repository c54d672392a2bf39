// Routines: when each awaitable resumes, nesting, awaiting handles, and dying with the owner.
#include "EngineTestSupport.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace {

using enginetest::Journal;
using enginetest::Notices;
using enginetest::Recorder;
using enginetest::kDt;

// Counts frames that are still alive, so a test sees that stopped routines free their locals.
struct Alive {
    explicit Alive(int& count) : count_(count) { ++count_; }
    ~Alive() { --count_; }
    // A copy would count down at its end without having counted up, leaving the count one too low.
    Alive(const Alive&) = delete;
    Alive& operator=(const Alive&) = delete;
    // Refers to an int in the test body. The fixture's engine outlives that int, so a routine
    // holding a guard must have ended before the test returns, or the guard's destructor would
    // write to a dead variable.
    int& count_;
};

// Members are destroyed in reverse order, so the engine, with any frames still suspended in it,
// goes before the journal those frames refer to.
struct RoutineTest : ::testing::Test {
    Journal journal;
    engine::Engine engine;
    engine::Node* node = engine.CreateNode("owner");
    Recorder* owner = node->AddComponent<Recorder>(journal, "r", Notices::None);

    void SetUp() override { journal.Take(); }
    // Steps until `frames` frames have run; answers the journal of those frames.
    std::string Run(int frames, float dt = kDt) {
        for (int i = 0; i < frames; ++i) engine.Step(dt);
        return journal.Take();
    }
};

// Makes `frames` waits: with 2 it writes t0, waits, writes t1, waits, and writes t.end. The label
// is taken by value so that the coroutine frame owns it; a reference would dangle after the first
// wait, once the temporary string of the call is gone.
engine::Routine Tick(Journal& journal, std::string label, int frames) {
    for (int i = 0; i < frames; ++i) {
        journal.Add(label + std::to_string(i));
        co_await engine::NextFrame();
    }
    journal.Add(label + ".end");
}

// The guard lives in the coroutine frame, so `alive` falls back whether the body finishes or the
// frame is destroyed in the middle of the wait. The entry ends in the frame number, so real@5
// means resumed in the fifth step.
engine::Routine Sleep(Journal& journal, engine::Engine& engine, float seconds, bool real, int& alive) {
    Alive guard(alive);
    co_await (real ? engine::RealSeconds(seconds) : engine::Seconds(seconds));
    journal.Add((real ? "real@" : "game@") + std::to_string(engine.FrameCount()));
}

// Two waits need two frames. The third frame brings just the Update entry, and the count of zero
// shows that a finished routine is dropped.
TEST_F(RoutineTest, StartsAtOnceAndResumesOncePerFrameAfterUpdate) {
    owner->StartRoutine(Tick(journal, "t", 2));
    EXPECT_EQ(journal.Take(), "t0") << "runs up to its first wait when started";
    owner->onUpdate = [this](Recorder&) { journal.Add("update"); };
    EXPECT_EQ(Run(1), "update t1");
    EXPECT_EQ(Run(1), "update t.end");
    EXPECT_EQ(Run(1), "update");
    EXPECT_EQ(engine.RoutineCount(), 0u);
}

// u0 is written inside Update, before the phase that resumes routines. Were the new routine
// resumed in that same frame, the first Run would give "u0 u.end".
TEST_F(RoutineTest, RoutineStartedDuringUpdateWaitsForTheNextFrame) {
    owner->onUpdate = [this](Recorder& self) {
        self.onUpdate = nullptr;
        self.StartRoutine(Tick(journal, "u", 1));
    };
    EXPECT_EQ(Run(1), "u0");
    EXPECT_EQ(Run(1), "u.end");
}

engine::Routine EndOfFrames(Journal& journal, int frames) {
    for (int i = 0; i < frames; ++i) {
        co_await engine::EndOfFrame();
        journal.Add("eof" + std::to_string(i));
    }
}

TEST_F(RoutineTest, EndOfFrameComesAfterLateUpdateOncePerFrame) {
    owner->onLateUpdate = [this](Recorder&) { journal.Add("late"); };
    owner->onUpdate = [this](Recorder& self) {
        self.onUpdate = nullptr;
        self.StartRoutine(EndOfFrames(journal, 3));
    };
    EXPECT_EQ(Run(1), "late eof0") << "awaited during the frame: resumes at the end of that frame";
    EXPECT_EQ(Run(1), "late eof1") << "awaited at the end of a frame: the next frame's end";
    EXPECT_EQ(Run(2), "late eof2 late");
}

TEST_F(RoutineTest, ZeroTimeScaleFreezesGameWaitsButNotRealOnes) {
    int alive = 0;
    owner->StartRoutine(Sleep(journal, engine, 0.5f, false, alive));
    owner->StartRoutine(Sleep(journal, engine, 0.5f, true, alive));
    engine.SetTimeScale(0.0f);
    // At 0.1 s a step the real-time wait is over after five of the ten steps.
    EXPECT_EQ(Run(10, 0.1f), "real@5");
    EXPECT_EQ(Run(20, 0.1f), "") << "game time stands still";
    engine.SetTimeScale(1.0f);
    EXPECT_EQ(Run(4, 0.1f), "");
    // Thirty frames passed without game time, so the 0.5 s are counted from frame 31 and are used
    // up in frame 35.
    EXPECT_EQ(Run(1, 0.1f), "game@35");
    EXPECT_EQ(alive, 0);
}

TEST_F(RoutineTest, SecondsWaitAtLeastOneFrame) {
    int alive = 0;
    owner->StartRoutine(Sleep(journal, engine, 0.0f, false, alive));
    EXPECT_EQ(journal.Take(), "");
    EXPECT_EQ(Run(1), "game@1");
}

// The flag is a reference and the lambda captures it as one, so each check reads the test's own
// variable; a copy would keep the value from the start and the wait would not end.
engine::Routine WaitFor(Journal& journal, const bool& flag) {
    co_await engine::Until([&flag] { return flag; });
    journal.Add("until");
}

TEST_F(RoutineTest, UntilGoesOnAtOnceOrInTheFrameItBecomesTrue) {
    bool flag = true;
    owner->StartRoutine(WaitFor(journal, flag));
    EXPECT_EQ(journal.Take(), "until") << "already true: no wait at all";

    flag = false;
    owner->StartRoutine(WaitFor(journal, flag));
    EXPECT_EQ(Run(3), "");
    flag = true;
    EXPECT_EQ(Run(1), "until");
}

engine::Routine Inner(Journal& journal, bool fail) {
    journal.Add("inner.begin");
    co_await engine::NextFrame();
    // Thrown after the wait, so the error surfaces while the engine resumes the routine, not
    // inside the call to StartRoutine.
    if (fail) throw std::runtime_error("inner broke");
    journal.Add("inner.end");
}

engine::Routine Outer(Journal& journal, bool fail, int& alive) {
    Alive guard(alive);
    journal.Add("outer.begin");
    co_await Inner(journal, fail);
    journal.Add("outer.after");
    co_await Inner(journal, false);
    journal.Add("outer.end");
}

TEST_F(RoutineTest, NestedRoutinesRunInlineAndContinueTheirCaller) {
    int alive = 0;
    const engine::RoutineHandle handle = owner->StartRoutine(Outer(journal, false, alive));
    EXPECT_EQ(journal.Take(), "outer.begin inner.begin");
    // One resumption finishes the first Inner, returns to Outer and enters the second Inner up to
    // its wait: neither the return nor the call costs a frame.
    EXPECT_EQ(Run(1), "inner.end outer.after inner.begin");
    EXPECT_EQ(Run(1), "inner.end outer.end");
    EXPECT_FALSE(handle.IsRunning());
    EXPECT_EQ(alive, 0);
}

TEST_F(RoutineTest, AnErrorInANestedRoutineEndsTheWholeRoutine) {
    int alive = 0;
    engine::LogCapture log;
    const engine::RoutineHandle handle = owner->StartRoutine(Outer(journal, true, alive));
    // The journal was not emptied after the start, so the two begin entries come out here. The
    // exception leaves Inner through the co_await in Outer, which is why outer.after is missing.
    EXPECT_EQ(Run(3), "outer.begin inner.begin");
    EXPECT_FALSE(handle.IsRunning());
    EXPECT_EQ(alive, 0);
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "inner broke"), 1u);
}

engine::Routine AwaitOther(Journal& journal, engine::RoutineHandle other) {
    co_await other;
    journal.Add("other done");
}

TEST_F(RoutineTest, AwaitingAStartedRoutineResumesAfterItEnds) {
    const engine::RoutineHandle ticking = owner->StartRoutine(Tick(journal, "t", 2));
    // Started after the ticking routine, and so resumed after it within a frame; that order lets
    // it see the end without another frame.
    owner->StartRoutine(AwaitOther(journal, ticking));
    EXPECT_EQ(journal.Take(), "t0");
    EXPECT_EQ(Run(1), "t1");
    EXPECT_EQ(Run(1), "t.end other done") << "the waiter started later, so it sees the end in the same phase";

    owner->StartRoutine(AwaitOther(journal, ticking));
    EXPECT_EQ(journal.Take(), "other done") << "an ended routine is not waited for";
}

TEST_F(RoutineTest, DestroyedOwnerEndsItsRoutinesAtOnce) {
    int alive = 0;
    const engine::RoutineHandle handle = owner->StartRoutine(Sleep(journal, engine, 0.1f, false, alive));
    ASSERT_TRUE(handle.IsRunning());
    engine::Destroy(node);
    EXPECT_FALSE(handle.IsRunning());
    EXPECT_EQ(alive, 0) << "the frame and its locals are gone";
    EXPECT_EQ(Run(20), "");
}

TEST_F(RoutineTest, DeactivatedNodeEndsRoutinesButDisablingTheComponentDoesNot) {
    int alive = 0;
    const engine::RoutineHandle kept = owner->StartRoutine(Sleep(journal, engine, 0.05f, false, alive));
    owner->SetEnabled(false);
    EXPECT_EQ(Run(5), "game@3");
    EXPECT_FALSE(kept.IsRunning());

    owner->SetEnabled(true);
    const engine::RoutineHandle lost = owner->StartRoutine(Sleep(journal, engine, 0.05f, false, alive));
    node->SetActive(false);
    EXPECT_FALSE(lost.IsRunning());
    node->SetActive(true);
    EXPECT_EQ(Run(5), "") << "reactivating does not bring it back";
    EXPECT_EQ(alive, 0);

    engine::LogCapture log;
    node->SetActive(false);
    // Tick writes its first entry as soon as it starts, so an empty journal proves that the body
    // was not entered.
    EXPECT_FALSE(owner->StartRoutine(Tick(journal, "x", 1)).IsRunning());
    EXPECT_EQ(journal.Take(), "") << "refused without running a single step";
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "StartRoutine refused"), 1u);
}

engine::Routine DestroyOwnNode(Journal& journal, engine::Node* node, int& alive) {
    Alive guard(alive);
    co_await engine::NextFrame();
    // The running body is not cut off here; it goes on to its next wait, where the frame is freed.
    engine::Destroy(node);
    journal.Add("destroyed own node");
    co_await engine::NextFrame();
    journal.Add("never");
}

TEST_F(RoutineTest, RoutineThatDestroysItsOwnerNeverResumes) {
    int alive = 0;
    const engine::RoutineHandle handle = owner->StartRoutine(DestroyOwnNode(journal, node, alive));
    EXPECT_EQ(Run(3), "destroyed own node");
    EXPECT_FALSE(handle.IsRunning());
    EXPECT_EQ(alive, 0);
}

// Takes a pointer to the handle because the handle does not exist until StartRoutine returns. It
// is read after the first wait, when the test has assigned it.
engine::Routine StopSelf(Journal& journal, Recorder* owner, engine::RoutineHandle* self) {
    co_await engine::NextFrame();
    EXPECT_TRUE(owner->StopRoutine(*self));
    journal.Add("asked to stop");
    co_await engine::NextFrame();
    journal.Add("never");
}

TEST_F(RoutineTest, StoppingTakesEffectAtTheNextWait) {
    engine::RoutineHandle handle;
    handle = owner->StartRoutine(StopSelf(journal, owner, &handle));
    EXPECT_EQ(Run(3), "asked to stop");
    EXPECT_FALSE(handle.IsRunning());

    const engine::RoutineHandle a = owner->StartRoutine(Tick(journal, "a", 5));
    const engine::RoutineHandle b = owner->StartRoutine(Tick(journal, "b", 5));
    auto* stranger = engine.CreateNode("stranger")->AddComponent<Recorder>(journal, "s", false);
    journal.Take();
    engine::LogCapture log;
    EXPECT_FALSE(stranger->StopRoutine(a)) << "only the owner stops its routines";
    EXPECT_EQ(log.Count(engine::LogLevel::Warning, "does not belong"), 1u);
    EXPECT_TRUE(owner->StopRoutine(a));
    EXPECT_FALSE(owner->StopRoutine(a));
    EXPECT_EQ(Run(1), "b1");
    owner->StopAllRoutines();
    EXPECT_FALSE(b.IsRunning());
}

TEST_F(RoutineTest, EngineOwnedRoutinesLiveUntilTheEngineGoes) {
    int alive = 0;
    {
        engine::Engine local;
        // A wait of 100 s cannot end within one step, so a running handle afterwards means that
        // ClearScene left the routine alone.
        const engine::RoutineHandle handle = local.StartRoutine(Sleep(journal, local, 100.0f, false, alive));
        local.ClearScene();
        local.Step(kDt);
        EXPECT_TRUE(handle.IsRunning());
        EXPECT_EQ(alive, 1);
    }
    EXPECT_EQ(alive, 0) << "suspended frames are destroyed with the engine";
}

}  // namespace
