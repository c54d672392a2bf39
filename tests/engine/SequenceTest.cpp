// Sequences: timeline placement, callbacks in order, loops that rewind or turn around, time scale, nesting.
#include "EngineTestSupport.h"

#include "engine/core/Log.h"
#include "engine/tween/NodeTweens.h"
#include "engine/tween/Tweens.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace {

using engine::Ease;
using engine::LoopType;
using engine::Tweens;
using enginetest::Journal;

// A power of two, so sums of steps are exact in binary: 16 steps give 0.25 without rounding, and
// the tests can compare times and values exactly.
constexpr float kStep = 1.0f / 64.0f;

struct SequenceTest : ::testing::Test {
    engine::Engine engine;
    engine::Node* node = engine.CreateNode("cursor");
    Journal journal;

    void Run(double seconds, float dt = kStep) {
        // Rounded, because the division may land just beside a whole number: 1/6 s at 1/96 s a
        // step has to give 16 frames.
        const long frames = std::lround(seconds / dt);
        for (long i = 0; i < frames; ++i) engine.Step(dt);
    }
    float X() const { return node->Transform().anchoredPosition.x; }
    float ScaleX() const { return node->Transform().localScale.x; }
    double origin = 0;

    // Runs `make` inside a frame's Update, as game code does, so what it makes starts in that frame with no time
    // elapsed; the clock of Note starts there.
    template <typename F>
    void Start(F make) {
        bool made = false;
        const auto hook = engine.AddFrameHook(engine::FramePhase::Update, [&] {
            if (made) return;
            made = true;
            origin = engine.Time();
            make();
        });
        engine.Step(kStep);
        // The hook captures locals by reference, so it has to go before they do.
        engine.RemoveFrameHook(hook);
    }
    // Writes "<label>@<seconds since Start>" when called.
    std::function<void()> Note(std::string label) {
        // The label is copied because the callback runs long after this call. %g drops trailing
        // zeros, so half a second reads @0.5 and a full one @1.
        return [this, label] {
            char at[32];
            std::snprintf(at, sizeof at, "@%g", engine.Time() - origin);
            journal.Add(label + at);
        };
    }
    // The last argument is empty, so the tween moves nothing; what counts is when its start and
    // end are reported.
    engine::Tween Timed(float seconds, const std::string& label) {
        return engine::DOFloat(0, 1, seconds, {}).OnStart(Note(label + ".start")).OnComplete(Note(label + ".end"));
    }
};

TEST_F(SequenceTest, ItemsRunInTimelineOrderWithIntervalsAndCallbacks) {
    Start([&] {
        engine::CreateSequence()
            .AppendCallback(Note("a"))         // 0
            .Append(Timed(0.5f, "t1"))         // 0 – 0.5
            .AppendInterval(0.25f)             // to 0.75
            .AppendCallback(Note("b"))         // 0.75
            .Append(Timed(0.25f, "t2"))        // 0.75 – 1
            .Join(Timed(0.5f, "t3"))           // 0.75 – 1.25, with t2
            .InsertCallback(0.25f, Note("c"))  // 0.25
            .PrependInterval(0.25f)            // everything 0.25 later
            .OnComplete(Note("done"));
    });
    Run(2.0);
    // The prepended interval moves all places by 0.25: a from 0 to 0.25, c from 0.25 to 0.5. The
    // sequence ends with the longer of the joined tweens, t3, at 1.25 + 0.25 = 1.5, not with t2.
    EXPECT_EQ(journal.Take(),
              "a@0.25 t1.start@0.25 c@0.5 t1.end@0.75 b@1 t2.start@1 t3.start@1 t2.end@1.25 t3.end@1.5 done@1.5");
}

TEST_F(SequenceTest, DelayOfANestedTweenMovesItsPlaceAndPrependPushesTheRest) {
    engine::Sequence sequence;
    Start([&] {
        sequence = engine::CreateSequence()
                       .Append(Timed(0.25f, "late").SetDelay(0.5f))  // 0.5 – 0.75
                       .Prepend(Timed(0.25f, "first"))               // 0 – 0.25, the rest 0.25 later
                       .OnComplete(Note("done"));
    });
    // 0.5 delay + 0.25 tween + 0.25 prepended. The delay counts as part of the length, and late
    // starts at 0.25 + 0.5 = 0.75.
    EXPECT_FLOAT_EQ(sequence.Duration(), 1.0f);
    Run(1.25);
    EXPECT_EQ(journal.Take(), "first.start@0 first.end@0.25 late.start@0.75 late.end@1 done@1");
}

TEST_F(SequenceTest, RestartLoopsRewindEveryNestedTween) {
    // The move then the grow; the second loop starts with the scale back at its start.
    Start([&] {
        engine::CreateSequence()
            .Append(engine::DOAnchorPosX(node, 100, 0.5f).SetEase(Ease::Linear))
            .Append(engine::DOScale(node, 2.0f, 0.5f).SetEase(Ease::Linear))
            .SetLoops(2);
    });
    Run(0.75);
    EXPECT_FLOAT_EQ(X(), 100.0f);
    EXPECT_FLOAT_EQ(ScaleX(), 1.5f);
    Run(0.5);  // 1.25: the second loop, halfway through the move
    EXPECT_FLOAT_EQ(X(), 50.0f);
    // The grow is not due again until 1.5, yet its value is back at 1: starting a loop rewinds the
    // later tweens as well.
    EXPECT_FLOAT_EQ(ScaleX(), 1.0f);
    Run(0.5);
    EXPECT_FLOAT_EQ(ScaleX(), 1.5f);
}

TEST_F(SequenceTest, LoopedCursorSweepsBetweenTheBarsForever) {
    // Three moves of the same x: right, across to the left, back to the middle; repeated.
    Start([&] {
        engine::CreateSequence()
            .Append(engine::DOAnchorPosX(node, 100, 0.25f).SetEase(Ease::Linear))
            .Append(engine::DOAnchorPosX(node, -50, 0.5f).SetEase(Ease::Linear))
            .Append(engine::DOAnchorPosX(node, 0, 0.25f).SetEase(Ease::Linear))
            .SetLoops(-1);
    });
    // One round lasts 1 s. At 0.5 the second move is halfway from 100 to -50, which gives 25; at
    // 0.875 the third is halfway from -50 to 0. 9.5 is the same point in the tenth round, so no
    // drift may build up.
    const std::pair<double, float> samples[] = {{0.125, 50}, {0.5, 25}, {0.875, -25}, {1.125, 50}, {9.5, 25}};
    double at = 0;
    for (const auto& [seconds, x] : samples) {
        Run(seconds - at);
        at = seconds;
        EXPECT_FLOAT_EQ(X(), x) << "at " << seconds;
    }
}

TEST_F(SequenceTest, YoyoLoopsPlayTheTimelineBackwardsAndFireCallbacksOnTheWay) {
    Start([&] {
        engine::CreateSequence()
            .AppendCallback(Note("start"))
            .AppendInterval(0.5f)
            .InsertCallback(0.25f, Note("mid"))
            .AppendCallback(Note("end"))
            .SetLoops(3, LoopType::Yoyo)
            .OnStepComplete(Note("step"))
            .OnComplete(Note("done"));
    });
    Run(2.0);
    // The second round runs backwards from 0.5 to 1, so mid comes at 0.75 and start at 1. end is
    // not repeated at 0.5 when the direction turns, nor start when the third round sets out from
    // 1.
    EXPECT_EQ(journal.Take(),
              "start@0 mid@0.25 end@0.5 step@0.5 mid@0.75 start@1 step@1 mid@1.25 end@1.5 step@1.5 done@1.5")
        << "the turning points fire once";
}

TEST_F(SequenceTest, BreathingPulseWithItsOwnTimeScale) {
    // Scale to 1.1 over 1 s, back and forth forever, three times as fast.
    Start([&] {
        engine::CreateSequence()
            .Append(engine::DOScale(node, 1.1f, 1.0f).SetEase(Ease::Linear))
            .SetTimeScale(3.0f)
            .SetLoops(-1, LoopType::Yoyo);
    });
    // A sixth of a second is exactly 16 of these frames; at 1/64 it would fall between two. At
    // triple speed it covers half of the 1 s tween, hence 1.05.
    const float dt = 1.0f / 96.0f;
    Run(1.0 / 6, dt);
    EXPECT_NEAR(ScaleX(), 1.05f, 1e-4);
    Run(1.0 / 6, dt);
    EXPECT_NEAR(ScaleX(), 1.1f, 1e-4);
    Run(1.0 / 3, dt);
    EXPECT_NEAR(ScaleX(), 1.0f, 1e-4);
    engine.SetTimeScale(0.0f);
    Run(1.0, dt);
    EXPECT_NEAR(ScaleX(), 1.0f, 1e-4) << "on game time: held while the game is";
}

TEST_F(SequenceTest, NestedSequenceLoopsInsideItsPlace) {
    Start([&] {
        auto inner =
            engine::CreateSequence().Append(engine::DOAnchorPosX(node, 100, 0.25f).SetEase(Ease::Linear)).SetLoops(2);
        engine::CreateSequence()
            .AppendInterval(0.25f)
            .Append(inner)
            .Append(engine::DOScale(node, 3.0f, 0.25f).SetEase(Ease::Linear))
            .OnComplete(Note("done"));
    });
    // Two rounds of 0.25 fill the place from 0.25 to 0.75. 0.375 and 0.625 are the middles of the
    // first and second round, so both give 50.
    const std::pair<double, float> xs[] = {{0.375, 50}, {0.625, 50}, {0.75, 100}};
    double at = 0;
    for (const auto& [seconds, x] : xs) {
        Run(seconds - at);
        at = seconds;
        EXPECT_FLOAT_EQ(X(), x) << "at " << seconds;
    }
    Run(0.125);
    EXPECT_FLOAT_EQ(ScaleX(), 2.0f);
    Run(0.125);
    EXPECT_EQ(journal.Take(), "done@1");
}

TEST_F(SequenceTest, KillWithCompletionSkipsInternalCallbacksButEndsEveryTween) {
    engine::Node* other = engine.CreateNode("other");
    Start([&] {
        engine::CreateSequence()
            .Append(engine::DOAnchorPosX(node, 100, 0.5f))
            .AppendCallback(Note("inside"))
            .Append(engine::DOScale(other, 2.0f, 0.5f).OnComplete(Note("nested.end")))
            .SetId("intro")
            .OnComplete(Note("done"))
            .OnKill(Note("kill"));
    });
    Run(0.25);
    EXPECT_EQ(Tweens::KillById("intro", true), 1);
    // Neither inside nor nested.end is reported, though both lie on the way to the end; the
    // targets below still get their final values.
    EXPECT_EQ(journal.Take(), "done@0.25 kill@0.25");
    EXPECT_EQ(X(), 100.0f);
    EXPECT_EQ(other->Transform().localScale.x, 2.0f);
}

TEST_F(SequenceTest, DestroyedNestedTargetStopsTheWholeSequenceSilently) {
    // The target of the second tween, which is not due until 0.5 and has not begun when the node
    // is destroyed at 0.25.
    engine::Node* brick = engine.CreateNode("brick");
    engine::Sequence sequence;
    Start([&] {
        sequence = engine::CreateSequence()
                       .Append(engine::DOAnchorPosX(node, 100, 0.5f))
                       .Append(engine::DOScale(brick, 2.0f, 0.5f))
                       .SetLoops(-1)
                       .OnUpdate(Note("update"))
                       .OnKill(Note("kill"));
    });
    Run(0.25);
    // Drops the update entries made so far, so that what follows covers the time after the
    // destruction.
    journal.Take();
    engine.Destroy(brick);
    Run(1.0);
    EXPECT_FALSE(sequence.IsActive());
    EXPECT_EQ(journal.Take(), "") << "no callback once a target is gone";
}

TEST_F(SequenceTest, CallbacksMayKillTheirOwnSequence) {
    engine::Sequence sequence;
    // The callback captures the handle by reference and runs after the assignment, at time 0 of
    // the sequence.
    Start([&] {
        sequence = engine::CreateSequence()
                       .AppendCallback([&] { sequence.Kill(); })
                       .AppendCallback(Note("after"))
                       .Append(engine::DOAnchorPosX(node, 100, 0.5f))
                       .OnKill(Note("kill"));
    });
    Run(1.0);
    EXPECT_EQ(journal.Take(), "kill@0") << "stops at once: the later callback never runs";
    EXPECT_EQ(X(), 0.0f);
}

TEST_F(SequenceTest, BuildingIsRefusedOnceStartedAndNestedTweensAreNotControlledAlone) {
    engine::LogCapture capture;
    auto move = engine::DOAnchorPosX(node, 100, 1.0f);
    auto sequence = engine::CreateSequence().Append(move);
    // The refused Append leaves the second sequence empty, hence a length of 0.
    EXPECT_EQ(engine::CreateSequence().Append(move).Duration(), 0.0f) << "a tween joins one sequence only";
    EXPECT_TRUE(capture.Contains("already in a sequence"));
    move.Kill();
    EXPECT_TRUE(move.IsActive()) << "controlled through its sequence";
    EXPECT_TRUE(capture.Contains("belongs to a sequence"));
    Tweens::KillByTarget(node);
    EXPECT_TRUE(sequence.IsActive()) << "nested tweens are not found by target";
    engine.Step(kStep);
    sequence.AppendInterval(1.0f);
    // Still 1, not 2: the interval was refused.
    EXPECT_FLOAT_EQ(sequence.Duration(), 1.0f);
    EXPECT_TRUE(capture.Contains("the sequence has started"));
    sequence.Kill();
    EXPECT_FALSE(move.IsActive()) << "nested tweens go with their sequence";
}

}  // namespace
