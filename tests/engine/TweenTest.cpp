// Tweens through the real frame loop: speed-based moves, ids, destroyed targets, loops, time scales, callbacks.
#include "EngineTestSupport.h"

#include "engine/core/Log.h"
#include "engine/tween/NodeTweens.h"
#include "engine/tween/Tweens.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using engine::Ease;
using engine::LoopType;
using engine::Tweens;
using engine::Vector2;
using enginetest::Journal;

// 1/64 s is exact in binary, so sampled times land exactly on loop ends and key times.
constexpr float kStep = 1.0f / 64.0f;

// Tweens are driven through the engine's own frames. The node's initialiser uses the engine, so
// the engine must stay declared before it. The static Tweens calls act on the current engine,
// which is this one unless a test makes another.
struct TweenTest : ::testing::Test {
    engine::Engine engine;
    engine::Node* node = engine.CreateNode("banner");
    Journal journal;

    // Steps `seconds` of real time in kStep frames.
    void Run(double seconds, float dt = kStep) {
        // Time is rounded to whole frames: 0.25 s is exactly 16 of them, but 0.1 s is 6.4 and runs
        // as 6. Tests that check exact values use multiples of 1/64 s.
        const long frames = std::lround(seconds / dt);
        for (long i = 0; i < frames; ++i) engine.Step(dt);
    }
    Vector2 Position() const { return node->Transform().anchoredPosition; }
    float ScaleX() const { return node->Transform().localScale.x; }
    // A tween's callbacks, written into the journal as "<label>.<callback>".
    template <typename T>
    T Watch(T tween, const std::string& label) {
        // The label is captured by copy because the callbacks run long after this call returns.
        // The handle comes back in its own type, so a caller can go on chaining or keep it.
        return tween.OnStart([this, label] { journal.Add(label + ".start"); })
            .OnComplete([this, label] { journal.Add(label + ".complete"); })
            .OnKill([this, label] { journal.Add(label + ".kill"); });
    }
};

// ---- Speed-based moves ------------------------------------------------------------------------------------------

TEST_F(TweenTest, SpeedBasedMoveLastsDistanceOverSpeed) {
    struct Case {
        Vector2 from, to;
        float speed;
        double seconds;
    };
    // The seconds are distance divided by speed: 600 / 2000 = 0.3, then 500 / 1000 = 0.5 for the
    // 300 by 400 diagonal, and 400 / 2000 = 0.2.
    const Case cases[] = {
        {{0, 0}, {600, 0}, 2000, 0.3},    // three cells of 200 at the bricks' speed
        {{0, 0}, {300, 400}, 1000, 0.5},  // diagonal: the distance, not the sum of the axes
        {{100, 50}, {100, -350}, 2000, 0.2},
    };
    for (const Case& c : cases) {
        node->Transform().anchoredPosition = c.from;
        bool done = false;
        // With SetSpeedBased the third argument is read as units per second instead of seconds.
        auto move = engine::DOAnchorPos(node, c.to, c.speed).SetSpeedBased().SetEase(Ease::Linear).OnComplete([&] {
            done = true;
        });
        // The duration depends on the start position, which is only read when the tween starts, so
        // one frame has to run before it can be checked.
        engine.Step(kStep);
        EXPECT_FLOAT_EQ(move.Duration(), static_cast<float>(c.seconds)) << "computed when it starts";
        // The move ends in the first frame that reaches its duration. For 0.3 s that is 19.2
        // frames, so 20: one has run, 18 more leave it at 19/64 = 0.296875 s and unfinished, and
        // the last step completes it.
        const long frames = static_cast<long>(std::ceil(c.seconds / kStep));
        Run((frames - 2) * kStep);
        EXPECT_FALSE(done) << "one frame before " << c.seconds << " s";
        // After all but one frame the node must be on the straight line at the elapsed share of
        // the duration: in the first case 0.296875 / 0.3 of 600, which is 593.75.
        const Vector2 along = c.from + (c.to - c.from) * static_cast<float>((frames - 1) * kStep / c.seconds);
        EXPECT_NEAR(Position().x, along.x, 1e-3);
        EXPECT_NEAR(Position().y, along.y, 1e-3);
        engine.Step(kStep);
        EXPECT_TRUE(done) << "at " << c.seconds << " s";
        // The last frame may overshoot, as 20/64 = 0.3125 s does for 0.3 s, so the end value
        // itself has to be written; the comparison is exact for that reason.
        EXPECT_EQ(Position(), c.to) << "lands exactly";
        EXPECT_FALSE(move.IsActive());
    }
}

TEST_F(TweenTest, ZeroLengthMoveCompletesInItsFirstFrame) {
    node->Transform().anchoredPosition = {40, 40};
    int completions = 0;
    // No distance means a duration of zero. The tween must still complete, exactly once, and then
    // be removed.
    engine::DOAnchorPos(node, {40, 40}, 2000).SetSpeedBased().OnComplete([&] { ++completions; });
    engine.Step(kStep);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(Tweens::ActiveCount(), 0u);
}

TEST_F(TweenTest, StartValueIsTakenWhenTheTweenStartsAfterItsDelay) {
    // Combo3 and Combo4: the shrink waits, then starts from wherever the grow left the scale.
    node->Transform().localScale = {0.8f, 0.8f, 1};
    engine::DOScale(node, 1.0f, 0.5f).SetEase(Ease::Linear);
    // The delay ends 0.25 s after the grow does. Halfway through the shrink the scale is 1.0 - 0.8
    // * 0.5 = 0.6; a start value read when the tween was made would give 0.5.
    engine::DOScale(node, 0.2f, 0.25f).SetDelay(0.75f).SetEase(Ease::Linear);
    Run(0.75);
    EXPECT_FLOAT_EQ(ScaleX(), 1.0f);
    Run(0.125);
    EXPECT_FLOAT_EQ(ScaleX(), 0.6f) << "halfway from 1.0 (not from the 0.8 it had when made)";
    // A value changed during the delay is the one it starts from.
    node->Transform().localScale = {0.5f, 0.5f, 1};
    engine::DOScale(node, 1.5f, 0.25f).SetDelay(0.25f).SetEase(Ease::Linear);
    // These 8 frames also finish the first shrink, which had 0.125 s left. Without that it would
    // go on writing the scale and overwrite the 1.0 set next.
    Run(0.125);
    node->Transform().localScale = {1.0f, 1.0f, 1};
    // Half of this uses up the delay and half moves the tween to its middle: from 1.0 to 1.5 that
    // is 1.25, whereas the 0.5 from when it was made would give 1.0.
    Run(0.25);
    EXPECT_FLOAT_EQ(ScaleX(), 1.25f);
}

TEST_F(TweenTest, TweenMadeBeforeTheTweensPhaseStartsInThatFrameWithNoTimeElapsed) {
    std::vector<float> seen;
    auto* maker = node->AddComponent<enginetest::Recorder>(journal, "maker", enginetest::Notices::None);
    maker->onUpdate = [&](enginetest::Recorder& self) {
        self.onUpdate = nullptr;
        // Going from 0 to 64 in one second adds 1 per frame of 1/64 s, so the value seen is the
        // number of frames the tween has been given.
        engine::DOFloat(0, 64, 1.0f, [&](float v) { seen.push_back(v); }).SetEase(Ease::Linear);
    };
    engine.Step(kStep);
    engine.Step(kStep);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], 0.0f) << "made in Update: applied at its start in the same frame";
    EXPECT_EQ(seen[1], 1.0f) << "then one frame's time";
    // Made between frames: it moves a whole frame in the next one.
    Tweens::KillAll();
    seen.clear();
    engine::DOFloat(0, 64, 1.0f, [&](float v) { seen.push_back(v); }).SetEase(Ease::Linear);
    engine.Step(kStep);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], 1.0f);
}

// ---- Ids and targets -------------------------------------------------------------------------------------------

TEST_F(TweenTest, KillByIdStopsEveryTweenWithThatIdWhereItIs) {
    Watch(engine::DOScale(node, 2.0f, 1.0f).SetEase(Ease::Linear).SetId("Combo3"), "scale");
    engine::Node* other = engine.CreateNode("other");
    Watch(engine::DOAnchorPosX(other, 100, 1.0f).SetEase(Ease::Linear).SetId("Combo3"), "move");
    auto kept = Watch(engine::DOAnchorPosY(node, 100, 1.0f).SetEase(Ease::Linear).SetId("Combo2"), "kept");
    Run(0.25);
    journal.Take();
    // The return value counts the tweens killed. An id is not tied to a target, so the tweens on
    // both nodes go, in the order they were made.
    EXPECT_EQ(Tweens::KillById("Combo3"), 2);
    EXPECT_EQ(journal.Take(), "scale.kill move.kill") << "no completion";
    EXPECT_FLOAT_EQ(ScaleX(), 1.25f);
    Run(0.5);
    EXPECT_FLOAT_EQ(ScaleX(), 1.25f) << "stays where it was killed";
    EXPECT_FLOAT_EQ(other->Transform().anchoredPosition.x, 25.0f);
    EXPECT_TRUE(kept.IsPlaying());
    // The other id ran through both stretches: 0.75 s of a one-second move to 100.
    EXPECT_FLOAT_EQ(Position().y, 75.0f);
    EXPECT_EQ(Tweens::KillById("Combo3"), 0) << "nothing left with that id";
}

TEST_F(TweenTest, KillByIdWithCompletionJumpsToTheEndAndCompletes) {
    Watch(engine::DOScale(node, 2.0f, 1.0f).SetId("Combo4"), "running");
    Watch(engine::DOAnchorPosX(node, 80, 0.5f).SetDelay(3.0f).SetId("Combo4"), "waiting");
    Run(0.25);
    journal.Take();
    EXPECT_EQ(Tweens::KillById("Combo4", true), 2);
    // The running tween's start entry was taken before the kill. The waiting one had not started,
    // so completing it first runs its OnStart; each tween then finishes its own callbacks before
    // the next one's begin.
    EXPECT_EQ(journal.Take(), "running.complete running.kill waiting.start waiting.complete waiting.kill");
    EXPECT_FLOAT_EQ(ScaleX(), 2.0f);
    EXPECT_FLOAT_EQ(Position().x, 80.0f) << "a tween still in its delay ends at its end value too";
}

TEST_F(TweenTest, ComboBannerRestartedMidWayNeverHidesFromTheOldRun) {
    // The banner of a merge: five tweens by id; a second merge kills them all and starts over.
    float alpha = 0;
    int hidden = 0;
    const auto start = [&] {
        // Killing without completion matters here: completing the old Combo5 would count a hide
        // and set alpha to 0 just as the new run begins.
        for (const char* id : {"Combo1", "Combo2", "Combo3", "Combo4", "Combo5"}) Tweens::KillById(id);
        engine::DOScale(node, 0.8f, 0.0f).SetId("Combo1");
        // The fade starts from whatever alpha is at this moment, so a restart carries on from the
        // value the killed run left and does not jump back to 0.
        engine::DOFloat(alpha, 1, 0.3f, [&](float v) { alpha = v; }).SetId("Combo2");
        engine::DOScale(node, 1.0f, 0.5f).SetEase(Ease::OutBack).SetId("Combo3");
        engine::DOScale(node, 0.2f, 0.3f).SetDelay(0.7f).SetEase(Ease::InBack).SetId("Combo4");
        engine::DOFloat(1, 0, 0.3f, [&](float v) { alpha = v; }).SetDelay(0.7f).SetId("Combo5").OnComplete([&] {
            ++hidden;
        });
    };
    start();
    // At 0.75 s the first run has passed its 0.7 s delays, so its shrink and fade-out are already
    // under way when the second start kills them.
    Run(0.75);
    start();
    // The first run would have ended 1.0 s after its start, which is 0.25 s into this stretch. A
    // Combo5 that survived the restart would therefore be counted by the check below.
    Run(0.5);
    EXPECT_EQ(hidden, 0) << "the first run's Combo5 was killed, not completed";
    EXPECT_FLOAT_EQ(ScaleX(), 1.0f);
    EXPECT_FLOAT_EQ(alpha, 1.0f);
    // This brings the second run to 1.25 s, past its end at 0.7 + 0.3 = 1.0 s, so its own hide has
    // happened exactly once.
    Run(0.75);
    EXPECT_EQ(hidden, 1);
    EXPECT_NEAR(ScaleX(), 0.2f, 1e-6);
    EXPECT_EQ(alpha, 0.0f);
    EXPECT_EQ(Tweens::ActiveCount(), 0u);
}

TEST_F(TweenTest, KillByTargetMatchesTheExactNodeOrComponent) {
    engine::Node* other = engine.CreateNode("other");
    auto* owner = other->AddComponent<enginetest::Recorder>(journal, "owner", enginetest::Notices::None);
    Watch(engine::DOScale(node, 2.0f, 1.0f), "node");
    Watch(engine::DOScale(other, 2.0f, 1.0f), "other");
    // An empty setter is allowed: the tween runs and calls back without writing a value. Its
    // target is set by hand, to a component of other.
    Watch(engine::DOFloat(0, 1, 1.0f, {}).SetTarget(owner), "owned");
    Run(0.25);
    journal.Take();
    EXPECT_EQ(Tweens::KillByTarget(node, true), 1);
    EXPECT_EQ(journal.Take(), "node.complete node.kill");
    EXPECT_EQ(Tweens::KillByTarget(owner), 1) << "the component, not its node";
    EXPECT_EQ(journal.Take(), "owned.kill");
    // What remains is the scale tween of other: killing by one of its components does not touch
    // tweens aimed at the node itself.
    EXPECT_EQ(Tweens::ActiveCount(), 1u);
}

// A looping pulse keeps frames coming while its node shows, not while the node (or a parent) is inactive; it
// still moves with the frames that come.
TEST_F(TweenTest, APulseOfSomethingHiddenAsksForNoFrames) {
    engine::Node* button = node->CreateChild("button");
    engine::DOScale(button, 1.1f, 0.5f).SetLoops(-1, LoopType::Yoyo);
    Run(0.1);
    EXPECT_TRUE(engine.WantsNextFrame()) << "shown: it moves";
    node->SetActive(false);
    engine.Step(kStep);
    engine.Step(kStep);
    EXPECT_FALSE(engine.WantsNextFrame()) << "its parent hidden";
    const float scale = button->Transform().localScale.x;
    // The pulse has had 8 frames, 0.125 s, and this one brings it to 0.375 s. Both lie in the
    // first 0.5 s leg, so it has not turned round and come back to the same scale.
    engine.Step(0.25f);
    EXPECT_NE(button->Transform().localScale.x, scale) << "it moved on with the frame that came";
    node->SetActive(true);
    engine.Step(kStep);
    EXPECT_TRUE(engine.WantsNextFrame()) << "shown again";
}

// ---- Destroyed targets -------------------------------------------------------------------------------------------

TEST_F(TweenTest, TweenOfADestroyedTargetStopsWithoutCallingBack) {
    int calls = 0;
    const auto count = [&] { ++calls; };
    engine::Node* child = node->CreateChild("brick");
    // The three tweens cover different cases: one running on a child of the destroyed node, one
    // still in its delay, and one bound to a component on the destroyed node.
    auto move = engine::DOAnchorPos(child, {100, 0}, 1.0f).OnUpdate(count).OnComplete(count).OnKill(count);
    auto delayed = engine::DOScale(child, 2.0f, 0.5f).SetDelay(1.0f).OnStart(count).OnComplete(count).OnKill(count);
    auto* owner = node->AddComponent<enginetest::Recorder>(journal, "owner", enginetest::Notices::None);
    auto value = engine::DOInt(0, 10, 1.0f, [&](int) { ++calls; }).SetTarget(owner).OnComplete(count).OnKill(count);
    Run(0.25);
    // The updates of the first 0.25 s were counted too; only calls after the destruction matter.
    calls = 0;
    engine.Destroy(node);  // the parent: everything below goes with it
    // Long enough to pass every end, the latest being the delayed tween's at 1.5 s, so a tween
    // that was still alive would have called back.
    Run(2.0);
    EXPECT_EQ(calls, 0) << "no update, completion or kill callback once the target is destroyed";
    EXPECT_FALSE(move.IsActive());
    EXPECT_FALSE(delayed.IsActive());
    EXPECT_FALSE(value.IsActive());
    EXPECT_EQ(Tweens::ActiveCount(), 0u);
}

TEST_F(TweenTest, TargetDestroyedEarlierInTheFrameIsNotWrittenAgain) {
    int updates = 0;
    engine::DOScale(node, 2.0f, 1.0f).OnUpdate([&] { ++updates; });
    engine.Step(kStep);
    ASSERT_EQ(updates, 1);
    // Destroyed in Update: the node still exists during the Tweens phase, but the tween leaves it alone.
    auto* killer = node->AddComponent<enginetest::Recorder>(journal, "killer", enginetest::Notices::None);
    killer->onUpdate = [this](enginetest::Recorder& self) {
        self.onUpdate = nullptr;
        // A value the tween would never produce on its way from 1 to 2, so a later write in this
        // frame cannot go unnoticed.
        node->Transform().localScale.x = 123.0f;
        engine.Destroy(node);
    };
    float scaleAfterTweens = 0;
    // The hook reads the scale after the Tweens phase but before the destroyed node is removed at
    // the end of the frame. ScaleX goes through that node, so no further frame may be read this
    // way.
    engine.AddFrameHook(engine::FramePhase::LateUpdate, [&] { scaleAfterTweens = ScaleX(); });
    engine.Step(kStep);
    EXPECT_EQ(scaleAfterTweens, 123.0f);
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(Tweens::ActiveCount(), 0u);
}

// ---- Loops -------------------------------------------------------------------------------------------------------

TEST_F(TweenTest, LoopsAtSampledTimes) {
    struct Case {
        LoopType type;
        int loops;
        std::vector<std::pair<double, float>> samples;  // seconds after start → value
        float end;
    };
    // 0 → 10 over 1 s, linear.
    const Case cases[] = {
        {LoopType::Restart, 2, {{0.25, 2.5f}, {1.25, 2.5f}, {1.75, 7.5f}}, 10.0f},
        {LoopType::Yoyo, 3, {{0.25, 2.5f}, {1.25, 7.5f}, {2.25, 2.5f}}, 10.0f},
        {LoopType::Yoyo, 2, {{0.75, 7.5f}, {1.75, 2.5f}}, 0.0f},  // an even count of yoyo loops ends back home
        {LoopType::Incremental, 3, {{0.5, 5.0f}, {1.5, 15.0f}, {2.25, 22.5f}}, 30.0f},
    };
    for (const Case& c : cases) {
        float value = -1;
        int steps = 0;
        bool done = false;
        engine::DOFloat(0, 10, 1.0f, [&](float v) { value = v; })
            .SetEase(Ease::Linear)
            .SetLoops(c.loops, c.type)
            .OnStepComplete([&] { ++steps; })
            .OnComplete([&] { done = true; });
        double at = 0;
        for (const auto& [seconds, expected] : c.samples) {
            // Sample times count from the tween's start, so only the difference from the last
            // sample is run. They are all quarter seconds, 16 frames each, and land exactly.
            Run(seconds - at);
            at = seconds;
            EXPECT_FLOAT_EQ(value, expected) << static_cast<int>(c.type) << " x" << c.loops << " at " << seconds;
        }
        Run(c.loops - at);
        EXPECT_TRUE(done);
        // The last loop counts as a step too, besides completing the tween.
        EXPECT_EQ(steps, c.loops);
        EXPECT_EQ(value, c.end);
    }
}

TEST_F(TweenTest, InfiniteYoyoNeverCompletesAndCannotBeCompleted) {
    int completions = 0, steps = 0;
    auto pulse = engine::DOScale(node, 1.1f, 1.0f)
                     .SetEase(Ease::Linear)
                     .SetLoops(-1, LoopType::Yoyo)
                     .OnStepComplete([&] { ++steps; })
                     .OnComplete([&] { ++completions; });
    // Ten loops are done and the eleventh is half way. Loop index 10 is even, so it runs forwards:
    // 1 + 0.1 * 0.5 = 1.05, and a quarter second later 1.075.
    Run(10.5);
    EXPECT_EQ(steps, 10);
    EXPECT_EQ(pulse.CompletedLoops(), 10);
    EXPECT_NEAR(ScaleX(), 1.05f, 1e-5);
    pulse.Complete();
    EXPECT_TRUE(pulse.IsPlaying()) << "infinite loops have no end to jump to";
    Run(0.25);
    EXPECT_NEAR(ScaleX(), 1.075f, 1e-5);
    // Asking for completion does not keep an endless tween alive: it is killed where it is, and
    // OnComplete stays silent.
    pulse.Kill(true);
    EXPECT_FALSE(pulse.IsActive());
    EXPECT_EQ(completions, 0);
}

// ---- Time ----------------------------------------------------------------------------------------------------------

TEST_F(TweenTest, TimeScaleZeroFreezesGameTimeTweensButNotRealTimeOnes) {
    float game = 0, real = 0, fast = 0, held = 0;
    engine::DOFloat(0, 1, 1.0f, [&](float v) { game = v; }).SetEase(Ease::Linear);
    engine::DOFloat(0, 1, 1.0f, [&](float v) { real = v; }).SetEase(Ease::Linear).SetUpdate(true);
    engine::DOFloat(0, 1, 1.0f, [&](float v) { fast = v; }).SetEase(Ease::Linear).SetTimeScale(2.0f);
    // A tween's own time scale of 0 holds it at its start without ending it, so the handle can set
    // it going later.
    auto holding = engine::DOFloat(0, 1, 1.0f, [&](float v) { held = v; }).SetEase(Ease::Linear).SetTimeScale(0);
    Run(0.25);
    EXPECT_FLOAT_EQ(game, 0.25f);
    EXPECT_FLOAT_EQ(fast, 0.5f);
    EXPECT_EQ(held, 0.0f);
    engine.SetTimeScale(0.0f);
    Run(0.5);
    EXPECT_FLOAT_EQ(game, 0.25f) << "frozen with the game";
    EXPECT_FLOAT_EQ(fast, 0.5f);
    EXPECT_FLOAT_EQ(real, 0.75f) << "real time goes on";
    engine.SetTimeScale(0.5f);
    holding.SetTimeScale(1.0f);
    // Game time runs at half speed, so these 0.5 s add 0.25 to the plain tween, and 0.25 to the
    // held one now that its own scale is 1. The two scales multiply.
    Run(0.5);
    EXPECT_FLOAT_EQ(game, 0.5f);
    EXPECT_FLOAT_EQ(held, 0.25f);
}

// ---- Control and callbacks -----------------------------------------------------------------------------------------

TEST_F(TweenTest, PauseRestartAndKeptTweens) {
    // Without auto-kill a tween stays alive after it completes, which is what lets the same handle
    // restart it further down.
    auto tween = Watch(engine::DOAnchorPosX(node, 64, 1.0f).SetEase(Ease::Linear).SetAutoKill(false), "t");
    Run(0.25);
    tween.Pause();
    EXPECT_FALSE(tween.IsPlaying());
    Run(0.5);
    EXPECT_FLOAT_EQ(Position().x, 16.0f);
    tween.Play();
    // The 0.5 s spent paused do not count, so the tween still needs its remaining 0.75 s to reach
    // the end.
    Run(0.75);
    EXPECT_TRUE(tween.IsActive()) << "kept at its end";
    EXPECT_TRUE(tween.IsComplete());
    EXPECT_EQ(journal.Take(), "t.start t.complete");
    tween.Restart();
    EXPECT_EQ(Position().x, 0.0f) << "the start value is back at once";
    Run(0.5);
    EXPECT_FLOAT_EQ(Position().x, 32.0f);
    EXPECT_EQ(journal.Take(), "") << "OnStart only once";
    tween.Kill();
    EXPECT_EQ(journal.Take(), "t.kill");
    tween.Play();
    tween.Restart();
    EXPECT_FALSE(tween.IsActive()) << "a dead handle ignores everything";
}

TEST_F(TweenTest, CallbacksMayKillAndMakeTweens) {
    // A path: each arrival starts the next leg (made during the Tweens phase: it moves from the next frame).
    std::vector<Vector2> path = {{64, 0}, {64, 64}, {0, 64}};
    // The function passes itself on as the completion callback and uses path by reference, so both
    // must outlive the legs. They do, since KillAll runs before the test returns.
    std::function<void()> next = [&] {
        if (path.empty()) {
            journal.Add("arrived");
            return;
        }
        const Vector2 target = path.front();
        path.erase(path.begin());
        // Each leg is 64 units at 256 per second, so 0.25 s or 16 frames. A leg made on arrival
        // begins moving in the following frame, so no time is lost between legs and the three take
        // 48 frames.
        engine::DOAnchorPos(node, target, 256).SetSpeedBased().SetEase(Ease::Linear).OnComplete(next);
    };
    next();
    // A tween that kills itself and every other one from its first update.
    engine::Node* other = engine.CreateNode("other");
    auto victim = engine::DOScale(other, 3.0f, 1.0f).OnKill([&] { journal.Add("victim.kill"); });
    // This tween is not aimed at other, so KillByTarget passes it over. It lasts 1 s, longer than
    // the frames run below, and is therefore the one still active at the end.
    engine::DOFloat(0, 1, 1.0f, {}).OnUpdate([&] {
        Tweens::KillByTarget(other);
        victim.Kill();  // already dead: nothing twice
    });
    // The three legs need 0.75 s; the two extra frames leave a little room and must not cause a
    // second arrival.
    Run(0.75 + 2 * kStep);
    EXPECT_EQ(journal.Take(), "victim.kill arrived");
    EXPECT_EQ(Position(), (Vector2{0, 64}));
    EXPECT_EQ(Tweens::ActiveCount(), 1u) << "only the killer is left";
    Tweens::KillAll();
    EXPECT_EQ(Tweens::ActiveCount(), 0u);
}

TEST_F(TweenTest, TweenMadeInACallbackShowsItsStartInTheSameFrame) {
    // The banner is set to 0.8 at once and grown from there when the slide that triggers it arrives.
    float scaleAtArrival = 0, startOfGrow = 0;
    engine::DOFloat(0, 1, 0.25f, {}).OnComplete([&] {
        // The zero-length tween is made first, so its 0.8 is already in place when the grow made
        // after it reads its start value.
        engine::DOScale(node, 0.8f, 0.0f).OnComplete([&] { scaleAtArrival = ScaleX(); });
        engine::DOScale(node, 1.0f, 0.5f).SetEase(Ease::Linear).OnStart([&] { startOfGrow = ScaleX(); });
    });
    // Writes the scale once per frame, after the tweens have been applied, so the journal holds
    // what each frame would show.
    engine.AddFrameHook(engine::FramePhase::LateUpdate, [&] { journal.Add(std::to_string(ScaleX())); });
    Run(0.25 + kStep);
    const std::string frames = journal.Take();
    // Two numbers of eight characters and the space between them make 17, the last two frames. The
    // grow covers 0.2 in 32 frames, so its first step adds 0.00625 to 0.8.
    EXPECT_EQ(frames.substr(frames.size() - 17), "0.800000 0.806250") << "0.8 in the frame of arrival, then growing";
    EXPECT_FLOAT_EQ(scaleAtArrival, 0.8f);
    EXPECT_FLOAT_EQ(startOfGrow, 0.8f) << "the grow starts from the snapped value";
}

TEST_F(TweenTest, AThrowingCallbackIsLoggedAndTheTweenGoesOn) {
    engine::LogCapture capture;
    bool done = false;
    // The callback throws on every update, so completion can only be reached if each exception is
    // caught and the tween is kept running.
    engine::DOFloat(0, 1, 0.25f, {}).OnUpdate([] { throw std::runtime_error("boom"); }).OnComplete([&] {
        done = true;
    });
    Run(0.25);
    EXPECT_TRUE(done);
    EXPECT_GT(capture.Count(engine::LogLevel::Error, "tween callback failed: boom"), 0u);
}

TEST_F(TweenTest, TweensDieWithTheirEngineAndTheirHandlesReadEmpty) {
    // Declared outside the block so that the handle outlives the engine whose tween it refers to;
    // asking it for its state afterwards must be allowed and answer no.
    engine::Tween survivor;
    {
        engine::Engine second;
        engine::Node* target = second.CreateNode("t");
        survivor = engine::DOScale(target, 2.0f, 1.0f).OnKill([] { ADD_FAILURE() << "no callbacks at teardown"; });
        EXPECT_TRUE(survivor.IsActive());
    }
    EXPECT_FALSE(survivor.IsActive());
    EXPECT_EQ(Tweens::ActiveCount(), 0u) << "the first engine (current again) has none";
}

TEST_F(TweenTest, IdsAndStatesThroughTheStaticCalls) {
    engine::DOFloat(0, 1, 1.0f, {}).SetId("roll");
    EXPECT_TRUE(Tweens::IsTweening("roll"));
    EXPECT_EQ(Tweens::PauseById("roll"), 1);
    // A paused tween still exists and can be found by its id, as PlayById shows next, but it does
    // not count as tweening.
    EXPECT_FALSE(Tweens::IsTweening("roll"));
    EXPECT_EQ(Tweens::PlayById("roll"), 1);
    // Completing also removes the tween, since auto-kill was left on; the checks below rely on
    // that.
    EXPECT_EQ(Tweens::CompleteById("roll"), 1);
    EXPECT_FALSE(Tweens::IsTweening("roll"));
    EXPECT_EQ(Tweens::ActiveCount(), 0u);
}

}  // namespace
