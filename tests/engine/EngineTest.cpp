// The frame: phase order, hooks, clocks, quit and background notices, error containment and replays.
#include "EngineTestSupport.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using enginetest::Journal;
using enginetest::Notices;
using enginetest::Recorder;
using enginetest::kDt;

// Serves the phase-order test. Its first await resumes in the Routines phase and its second in
// EndOfFrame of the same step, and each line lands ahead of that phase's hook. The journal is held
// by reference and has to outlive the routine.
engine::Routine NoteFrames(Journal& journal) {
    co_await engine::NextFrame();
    journal.Add("routine.NextFrame");
    co_await engine::EndOfFrame();
    journal.Add("routine.EndOfFrame");
}

// Each hook writes its phase's name, while the recorder and the routine write their own lines in
// between. In "r.Update Update" the component's line stands before the hook's, so this also pins
// that the engine's own work in a phase comes before its hooks.
TEST(Frame, PhasesRunInTheDocumentedOrder) {
    Journal journal;
    engine::Engine engine;
    constexpr engine::FramePhase kPhases[] = {
        engine::FramePhase::Input,      engine::FramePhase::Update,     engine::FramePhase::Routines,
        engine::FramePhase::Timers,     engine::FramePhase::Tweens,     engine::FramePhase::MainThreadQueue,
        engine::FramePhase::LateUpdate, engine::FramePhase::EndOfFrame, engine::FramePhase::Destruction,
        engine::FramePhase::Render,
    };
    for (engine::FramePhase phase : kPhases)
        engine.AddFrameHook(phase, [&journal, phase] { journal.Add(std::string(engine::FramePhaseName(phase))); });
    engine::Node* node = engine.CreateNode("node");
    auto* recorder = node->AddComponent<Recorder>(journal, "r");
    engine::Node* doomed = engine.CreateNode("doomed");
    // With false the recorder keeps to lifecycle lines, so the doomed node can add nothing but its
    // OnDisable and OnDestroy to the expected text.
    doomed->AddComponent<Recorder>(journal, "d", false);
    recorder->StartRoutine(NoteFrames(journal));
    // Drops the Awake and OnEnable lines written during setup, so the expectation starts at the
    // Destroy call.
    journal.Take();

    engine::Destroy(doomed);
    engine.Step(kDt);
    // Destroy is split in two: d.OnDisable stands before Input, but d.OnDestroy waits for the
    // Destruction phase, after EndOfFrame and before Render.
    EXPECT_EQ(journal.Take(),
              "d.OnDisable Input r.Start r.Update Update routine.NextFrame Routines Timers Tweens MainThreadQueue "
              "r.LateUpdate LateUpdate routine.EndOfFrame EndOfFrame d.OnDestroy Destruction Render");
}

TEST(Frame, HooksAddedOrRemovedDuringTheirPhase) {
    Journal journal;
    engine::Engine engine;
    engine::FrameHookId second = 0;
    engine::FrameHookId added = 0;
    engine.AddFrameHook(engine::FramePhase::Timers, [&] {
        journal.Add("first");
        // Changes the hook list while that list is being run. The id is captured by reference
        // because it is assigned after this hook is registered. In the second step the id is
        // already gone and the call has no effect.
        engine.RemoveFrameHook(second);
        // Zero serves as "none yet", which fits because AddFrameHook returns 0 when it registers
        // nothing. Without the guard each step would add one more hook.
        if (!added) added = engine.AddFrameHook(engine::FramePhase::Timers, [&] { journal.Add("added"); });
    });
    second = engine.AddFrameHook(engine::FramePhase::Timers, [&] { journal.Add("second"); });
    engine.Step(kDt);
    EXPECT_EQ(journal.Take(), "first") << "a removed hook not yet reached does not run; an added one waits";
    engine.Step(kDt);
    EXPECT_EQ(journal.Take(), "first added");
    // The first removal succeeds. Removing the same id again, or an id that was not handed out,
    // answers false.
    EXPECT_TRUE(engine.RemoveFrameHook(added));
    EXPECT_FALSE(engine.RemoveFrameHook(added));
    EXPECT_FALSE(engine.RemoveFrameHook(12345));
    // An empty callback is not registered, and the caller learns it from the id 0.
    EXPECT_EQ(engine.AddFrameHook(engine::FramePhase::Render, nullptr), 0u);
}

TEST(Frame, StepFromInsideAFrameIsRefused) {
    engine::Engine engine;
    engine::LogCapture log;
    int frames = 0;
    engine.AddFrameHook(engine::FramePhase::Update, [&] {
        ++frames;
        // A nested step that really ran would reach this hook again and recurse without end. The
        // engine refuses it with one logged error, and the refused call does not add to
        // FrameCount.
        engine.Step(kDt);
    });
    engine.Step(kDt);
    EXPECT_EQ(frames, 1);
    EXPECT_EQ(engine.FrameCount(), 1u);
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "inside a frame"), 1u);
}

TEST(Frame, FailingCallbacksAreLoggedAndTheFrameGoesOn) {
    Journal journal;
    engine::Engine engine;
    engine::LogCapture log;
    // The recorder writes its line before it runs the action, so "bad.Update" appears although the
    // action throws. Its LateUpdate still comes in the same frame: one failure does not switch the
    // component off.
    engine.CreateNode("bad")->AddComponent<Recorder>(journal, "bad")->onUpdate = [](Recorder&) {
        throw std::runtime_error("boom");
    };
    engine.CreateNode("good")->AddComponent<Recorder>(journal, "good");
    // Registered ahead of "next hook" in the same phase, so that line shows a throwing hook does
    // not stop the ones after it.
    engine.AddFrameHook(engine::FramePhase::Tweens, [] { throw std::runtime_error("hook boom"); });
    engine.AddFrameHook(engine::FramePhase::Tweens, [&] { journal.Add("next hook"); });
    journal.Take();
    engine.Step(kDt);
    EXPECT_EQ(journal.Take(), "bad.Start good.Start bad.Update good.Update next hook bad.LateUpdate good.LateUpdate");
    EXPECT_TRUE(log.Contains("Update of 'bad' failed: boom"));
    EXPECT_TRUE(log.Contains("hook boom"));
}

// Game time adds delta times scale and unscaled time adds the plain delta. The three steps give
// 0.5 × 1 + 0.25 × 0 + 0.25 × 2 = 1.0 game seconds, and 0.5 + 0.25 + 0.25 = 1.0 unscaled seconds.
TEST(Clock, TimeScaleFreezesGameTimeOnly) {
    engine::Engine engine;
    engine.Step(0.5f);
    EXPECT_DOUBLE_EQ(engine.Time(), 0.5);
    engine.SetTimeScale(0.0f);
    engine.Step(0.25f);
    EXPECT_DOUBLE_EQ(engine.Time(), 0.5);
    EXPECT_FLOAT_EQ(engine.DeltaTime(), 0.0f);
    EXPECT_FLOAT_EQ(engine.UnscaledDeltaTime(), 0.25f);
    EXPECT_DOUBLE_EQ(engine.UnscaledTime(), 0.75);
    engine.SetTimeScale(2.0f);
    engine.Step(0.25f);
    EXPECT_DOUBLE_EQ(engine.Time(), 1.0);
    EXPECT_EQ(engine.FrameCount(), 3u);

    // The capture starts here, so the two warnings counted below belong to the negative scale and
    // the negative delta.
    engine::LogCapture log;
    engine.SetTimeScale(-1.0f);
    // A negative scale is clamped to 0, so game time can stop but not run backwards.
    EXPECT_EQ(engine.TimeScale(), 0.0f);
    engine.Step(-1.0f);
    EXPECT_DOUBLE_EQ(engine.UnscaledTime(), 1.0) << "a negative delta counts as 0";
    EXPECT_EQ(log.Count(engine::LogLevel::Warning, ""), 2u);
}

TEST(Application, QuitAndBackgroundNoticesReachComponentsThenSubscribers) {
    Journal journal;
    engine::Engine engine;
    engine.CreateNode("a")->AddComponent<Recorder>(journal, "a", false);
    engine::Node* sleeping = engine.CreateNode("sleeping");
    sleeping->AddComponent<Recorder>(journal, "s", false);
    // Deactivated before the journal is emptied, so its OnDisable line is dropped. No "s." line in
    // the expectations below means that inactive nodes get neither pause nor quit notices.
    sleeping->SetActive(false);
    engine.onApplicationPause.Subscribe([&](bool paused) { journal.Add(paused ? "event.Pause" : "event.Resume"); });
    engine.onApplicationQuit.Subscribe([&] { journal.Add("event.Quit"); });
    journal.Take();

    engine.NotifyApplicationPause(true);
    // A repeat of the current state is swallowed: three calls give one pause and one resume. The
    // second BeginQuit below is ignored in the same way.
    engine.NotifyApplicationPause(true);
    engine.NotifyApplicationPause(false);
    EXPECT_EQ(journal.Take(), "a.Pause event.Pause a.Resume event.Resume");

    EXPECT_FALSE(engine.IsQuitting());
    engine.BeginQuit();
    engine.BeginQuit();
    EXPECT_TRUE(engine.IsQuitting());
    EXPECT_EQ(journal.Take(), "a.Quit event.Quit");
}

TEST(Application, CurrentAnswersTheLiveEngine) {
    EXPECT_EQ(engine::Engine::Current(), nullptr);
    {
        // The inner scope destroys this engine before the next one is made, so the test sees
        // Current go back to null and then follow the new engine.
        engine::Engine first;
        EXPECT_EQ(engine::Engine::Current(), &first);
    }
    EXPECT_EQ(engine::Engine::Current(), nullptr);
    engine::Engine second;
    EXPECT_EQ(engine::Engine::Current(), &second);
}

// Per-engine state of a subsystem: one per engine, pumped in its phase, gone after the engine's tree.
struct Tally {
    // Names the phase in which the engine calls Pump once per frame.
    static constexpr engine::FramePhase kPhase = engine::FramePhase::LateUpdate;
    explicit Tally(engine::Engine& engine) : engine(engine) {}
    // Runs when the engine lets its services go. A journal set by a test must therefore still
    // exist at that moment.
    ~Tally() {
        if (journal) journal->Add("tally.gone");
    }
    void Pump() {
        ++pumps;
        if (journal) journal->Add("tally.Pump");
    }
    engine::Engine& engine;
    // A pointer set afterwards, because the engine constructs a service from nothing but itself.
    // While it is null, pumps are counted but not written down.
    Journal* journal = nullptr;
    int pumps = 0;
};

// A service with no phase of its own: never pumped.
struct Note {
    explicit Note(engine::Engine&) {}
    std::string text;
};

TEST(Service, OnePerEngineMadeOnFirstUseAndPumpedInItsPhase) {
    Journal journal;  // outlives the engine, whose service writes to it when it goes
    engine::Engine first;
    EXPECT_EQ(first.FindService<Tally>(), nullptr) << "asking does not make it";
    // The reference is kept for the rest of the test, so the service must stay at the same address
    // while later calls look it up and other services are made.
    Tally& tally = first.Service<Tally>();
    EXPECT_EQ(&first.Service<Tally>(), &tally);
    EXPECT_EQ(first.FindService<Tally>(), &tally);
    EXPECT_EQ(&tally.engine, &first);
    first.Service<Note>().text = "first";
    {
        engine::Engine second;  // a second engine in the same process has services of its own
        EXPECT_EQ(second.FindService<Tally>(), nullptr);
        EXPECT_NE(&second.Service<Tally>(), &tally);
        EXPECT_EQ(second.Service<Note>().text, "");
        second.Step(kDt);
        // One step gives one pump in the second engine. The first engine's tally is another object
        // and takes no part in it.
        EXPECT_EQ(second.Service<Tally>().pumps, 1);
    }
    tally.journal = &journal;
    // Registered after the service was made, and so expected to run after its pump in the shared
    // phase.
    first.AddFrameHook(engine::FramePhase::LateUpdate, [&journal] { journal.Add("hook"); });
    first.Step(kDt);
    first.Step(kDt);
    EXPECT_EQ(journal.Take(), "tally.Pump hook tally.Pump hook") << "its hook was added when it was made";
    EXPECT_EQ(first.Service<Note>().text, "first");
    // With the pointer cleared, the destructor writes nothing when the engine goes.
    tally.journal = nullptr;
}

TEST(Service, GoesWithItsEngineAfterTheTreeSoOnDestroyStillReachesIt) {
    Journal journal;
    {
        engine::Engine engine;
        engine.Service<Tally>().journal = &journal;
        // Notices::None silences the recorder's own lines, yet the onDestroy action still runs,
        // because the recorder does not tie its actions to the notice settings.
        auto* recorder = engine.CreateNode("node")->AddComponent<Recorder>(journal, "r", Notices::None);
        recorder->onDestroy = [&journal](Recorder& self) {
            // Asks with FindService because Service would make a new tally and hide that the old
            // one had gone too early.
            Tally* tally = self.GetEngine().FindService<Tally>();
            journal.Add(tally ? "r.sees-tally" : "r.no-tally");
            // One made during teardown goes too.
            self.GetEngine().Service<Note>();
        };
    }
    // The order is the point: the tree is torn down first, while services can still be reached,
    // and the services go afterwards.
    EXPECT_EQ(journal.Take(), "r.sees-tally tally.gone");
}

TEST(Idle, TheEngineSaysWhenItNeedsAnotherFrame) {
    engine::Engine engine;
    // Two steps let the new engine settle before the first idle check.
    engine.Step(kDt);
    engine.Step(kDt);
    EXPECT_FALSE(engine.WantsNextFrame()) << "nothing changed, nothing runs";
    // Asks for a single frame: the step below uses the request up.
    engine.KeepAnimating();
    EXPECT_TRUE(engine.WantsNextFrame());
    engine.Step(kDt);
    EXPECT_FALSE(engine.WantsNextFrame());
    engine::Node* node = engine.CreateNode("n");
    EXPECT_TRUE(engine.WantsNextFrame()) << "a changed tree needs a frame";
    engine.Step(kDt);
    engine::Destroy(node);
    engine.Step(kDt);
    EXPECT_FALSE(engine.WantsNextFrame());
    engine.Wake();
    EXPECT_TRUE(engine.WantsNextFrame());
}

// What waits for a time asks for no frame before it: the host sleeps until the first one is due (on the unscaled
// clock), and not at all for game time frozen by a time scale of 0; what waits for a frame or a condition keeps
// frames coming.
TEST(Idle, WaitsForATimeAskForAFrameOnlyWhenDue) {
    engine::Engine engine;
    engine.Step(kDt);
    engine.Step(kDt);
    ASSERT_FALSE(engine.WantsNextFrame());
    EXPECT_LT(engine.NextFrameDue(), 0.0) << "nothing waits";

    bool resumed = false;
    // The flag is a parameter and not a capture. The lambda object dies at the end of this
    // statement while the routine lives on, so a captured reference would be read from a dead
    // object; parameters are kept in the coroutine's own frame.
    engine.StartRoutine([](bool& done) -> engine::Routine {
        co_await engine::RealSeconds(2.0f);
        done = true;
    }(resumed));
    engine.Step(kDt);
    const double start = engine.UnscaledTime();
    EXPECT_FALSE(engine.WantsNextFrame()) << "a routine waiting two seconds needs no frame now";
    // The tolerance covers a frame of 1/60 s, about 0.017, between the beginning of the wait and
    // the reading of the clock.
    EXPECT_NEAR(engine.NextFrameDue(), start + 2.0, 0.05);

    engine.KeepAnimatingAt(engine.UnscaledTime() + 0.5);
    EXPECT_FALSE(engine.WantsNextFrame());
    EXPECT_NEAR(engine.NextFrameDue(), start + 0.5, 0.05) << "the earliest";
    engine.KeepAnimatingAt(engine.UnscaledTime() - 0.1);
    EXPECT_TRUE(engine.WantsNextFrame()) << "a moment already past: the next frame";

    engine.Step(kDt);
    engine.SetTimeScale(0.0f);
    engine.Step(kDt);
    engine.KeepAnimatingAtGameTime(engine.Time() + 1.0);
    // The earlier request for start + 0.5 no longer counts, although only two frames have passed
    // since start: such a request lasts until the next step, while a waiting routine stays due.
    EXPECT_NEAR(engine.NextFrameDue(), start + 2.0, 0.05) << "frozen game time is never due";
    engine.SetTimeScale(2.0f);
    EXPECT_TRUE(engine.WantsNextFrame()) << "a new time scale moves what waits for game time";
    engine.Step(kDt);
    engine.KeepAnimatingAtGameTime(engine.Time() + 1.0);
    EXPECT_NEAR(engine.NextFrameDue(), engine.UnscaledTime() + 0.5, 0.01) << "one game second at twice the pace";

    // Three short steps and this one put the unscaled clock at about start + 2.05, past the
    // routine's two seconds.
    engine.Step(2.0f);
    EXPECT_TRUE(resumed);
    EXPECT_TRUE(engine.WantsNextFrame()) << "a routine that ended: whoever awaited it resumes next frame";
    engine.Step(kDt);
    EXPECT_FALSE(engine.WantsNextFrame());
    EXPECT_LT(engine.NextFrameDue(), 0.0);

    engine.StartRoutine([]() -> engine::Routine {
        for (;;) co_await engine::NextFrame();
    }());
    engine.Step(kDt);
    EXPECT_TRUE(engine.WantsNextFrame()) << "a routine waiting for the next frame keeps frames coming";
}

// A small game: each frame one draw decides whether to spawn a child with a random number; a routine
// sleeps a random game time between rounds. Same seed and deltas must give the same story.
class Dice : public engine::Component {
public:
    // The story is shared by this component and its routine and belongs to the caller, so it must
    // outlive the engine.
    explicit Dice(std::vector<std::string>& story) : story_(story) {}

protected:
    void Start() override { StartRoutine(Rounds(this)); }
    // Draws from the same generator as the routine, so the order of Update and Routines within a
    // frame is part of the replayed result. The second draw happens only when the first gives 0,
    // so one changed draw shifts those after it.
    void Update() override {
        auto& random = GetEngine().GetRandom();
        if (random.Range(0, 4) == 0)
            GetNode().CreateChild("brick " + std::to_string(random.Range(1, 6)));
    }

private:
    static engine::Routine Rounds(Dice* self) {
        for (int round = 0; round < 5; ++round) {
            // Five waits of up to 0.3 s take about 1.5 s of game time, well within the run in
            // PlayDice.
            co_await engine::Seconds(self->GetEngine().GetRandom().Range(0.05f, 0.3f));
            self->story_.push_back("round " + std::to_string(round) + " at frame " +
                                   std::to_string(self->GetEngine().FrameCount()) + " with " +
                                   std::to_string(self->GetNode().ChildCount()) + " bricks");
        }
    }
    std::vector<std::string>& story_;
};

std::vector<std::string> PlayDice(std::uint64_t seed) {
    std::vector<std::string> story;
    engine::Engine engine({seed});
    engine::Node* board = engine.CreateNode("board");
    board->AddComponent<Dice>(story);
    // Mixed deltas, repeated identically in each run: 40 frames of 1/30 s and 80 of 1/60 s, about
    // 2.67 s in all.
    for (int frame = 0; frame < 120; ++frame) engine.Step(frame % 3 == 0 ? 1.0f / 30 : 1.0f / 60);
    // Read before the function returns, as the nodes go with the engine.
    for (const engine::Node* brick : board->Children()) story.push_back(brick->Name());
    return story;
}

TEST(Replay, SameSeedAndDeltasGiveTheSameRun) {
    const auto first = PlayDice(7);
    EXPECT_EQ(first, PlayDice(7));
    // Keeps the comparison from passing on almost empty stories: five rounds give five lines, so
    // at least six bricks are needed as well.
    EXPECT_GT(first.size(), 10u);
    EXPECT_NE(first, PlayDice(8));
}

}  // namespace
