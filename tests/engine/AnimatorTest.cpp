// The animator: playing states from the start, advancing by zero, states that end after their clip's length,
// triggers and bools, exit times, game or real time, and controllers from templates and resource files.
#include "EngineTestSupport.h"
#include "ResourceTestSupport.h"

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorJson.h"
#include "engine/core/Log.h"
#include "engine/template/Instantiate.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using engine::Animator;
using enginetest::Journal;

// A power of two, so a frame's length and sums of frames are exact in binary floating point. That
// is why the tests can name exact frames, such as 0.5 s being 32 steps, and compare many values
// with EXPECT_EQ. A step like 0.01 would drift and move clip ends and events to a neighbouring
// frame.
constexpr float kStep = 1.0f / 64.0f;

// A view's controller (enter and exit states named like their clips) with a brick's triggers and a bool.
const char* const kController = R"({
  "parameters": [{"name": "isPlay", "type": "Bool"}],
  "clips": [
    {"name": "OnEnter", "length": 0.5, "tracks": [
      {"property": "scale", "keys": [[0, 0.5], [0.5, 1.0]]},
      {"path": "Panel", "property": "alpha", "keys": [[0, 0], [0.25, 1]]}]},
    {"name": "OnExit", "length": 0.25, "tracks": [{"property": "scale", "keys": [[0, 1], [0.25, 0]]}]},
    {"name": "Land", "length": 0.25, "tracks": [
      {"property": "anchoredPosition.y", "keys": [[0, 0], [0.125, -32], [0.25, 0]]}]},
    {"name": "Blink", "length": 0.5, "tracks": [
      {"path": "Panel", "property": "color", "keys": [[0, "FFFFFFFF"], [0.5, [1, 0, 0, 0.5]]]}]}
  ],
  "layers": [{
    "name": "Base Layer", "default": "Default",
    "states": [{"name": "Default"}, {"name": "OnEnter"}, {"name": "OnExit"}, {"name": "Land"},
               {"name": "Blink", "loop": true}],
    "transitions": [
      {"from": "Any", "to": "Land", "trigger": "Land"},
      {"from": "Land", "to": "Default", "exitTime": 1},
      {"from": "Default", "to": "Blink", "conditions": [{"bool": "isPlay"}]},
      {"from": "Blink", "to": "Default", "conditions": [{"bool": "isPlay", "value": false}]}
    ]
  }]
})";

// Malformed JSON throws in parse, while a refused controller comes back null with its reason in
// `error`. The check is an EXPECT because gtest's ASSERT macros need a function returning void, so
// after a failure the caller still receives the null pointer.
std::shared_ptr<const engine::AnimatorController> Controller(const char* text) {
    std::string error;
    auto controller = engine::ControllerFromJson(nlohmann::json::parse(text), "", error);
    EXPECT_TRUE(controller) << error;
    return controller;
}

// Ends a routine after `seconds` of game time, writing the frame it ended in.
engine::Routine EndAfter(float seconds, engine::Engine& engine, std::uint64_t& endedAt) {
    // The coroutine keeps references to the engine and to the caller's counter, so both must
    // outlive every step that could resume it. The counter stays 0 until the wait is over, which
    // the tests read as "still waiting".
    co_await engine::Seconds(seconds);
    endedAt = engine.FrameCount();
}

// The members build the tree in declaration order: the engine first, then the view, its Panel and
// their components, each from the one before. Reordering them would use a pointer before it is
// set. "Panel" must keep its name because the controller's tracks find it by that path.
struct AnimatorTest : ::testing::Test {
    engine::Engine engine;
    engine::Node* view = engine.CreateNode("TipView");
    engine::Node* panel = view->CreateChild("Panel");
    engine::CanvasGroup* group = panel->AddComponent<engine::CanvasGroup>();
    engine::Image* image = panel->AddComponent<engine::Image>();
    Animator* animator = view->AddComponent<Animator>();
    Journal journal;

    void SetUp() override { animator->SetController(Controller(kController)); }
    // Turns a time into whole frames, rounding to the nearest: 0.25 s gives 16 steps and 0.125 -
    // kStep gives 7. A time that is no multiple of `dt` therefore runs slightly shorter or longer
    // than asked.
    void Run(double seconds, float dt = kStep) {
        for (long i = std::lround(seconds / dt); i > 0; --i) engine.Step(dt);
    }
    // Reads x alone, which serves both the "scale" tracks and the "scale.x" tracks of the exit
    // test.
    float Scale() const { return view->Transform().localScale.x; }
    std::string State() const { return animator->GetCurrentAnimatorStateInfo(0).name; }
    float Normalized() const { return animator->GetCurrentAnimatorStateInfo(0).normalizedTime; }
};

TEST_F(AnimatorTest, PlayThenAdvanceByZeroAppliesTheFirstFrameAtOnce) {
    EXPECT_EQ(State(), "Default") << "the default state before the first frame";
    // A value that is neither the default nor a key of the track, so the 0 read after the update
    // can only have been written by the animation.
    group->SetAlpha(0.7f);
    animator->Play("OnEnter");
    EXPECT_EQ(Scale(), 1.0f) << "playing alone applies nothing yet";
    animator->Update(0.0f);
    EXPECT_EQ(Scale(), 0.5f);
    EXPECT_EQ(group->Alpha(), 0.0f) << "tracks reach nodes below the animator by path";
    EXPECT_EQ(State(), "OnEnter");
    EXPECT_EQ(Normalized(), 0.0f);
    // Playing again from the start, mid-way.
    Run(0.25);
    // 16 frames are half of the 0.5 s clip, so the scale is halfway between its keys 0.5 and 1.0.
    EXPECT_FLOAT_EQ(Scale(), 0.75f);
    animator->Play("OnEnter", -1, 0.0f);
    animator->Update(0.0f);
    EXPECT_EQ(Scale(), 0.5f);
}

TEST_F(AnimatorTest, StateEndsAfterItsClipLengthOnGameTime) {
    // Only here to own the routine: StartRoutine needs a component, and this one is set to record
    // no notices.
    auto* owner = view->AddComponent<enginetest::Recorder>(journal, "view", enginetest::Notices::None);
    // The zero update comes before the wait so that the state is entered and its first keys
    // applied at once. The wait and the clip then start from the same moment and count the same
    // frames.
    const auto start = [&](std::uint64_t& endedAt) {
        animator->Play("OnEnter");
        animator->Update(0.0f);
        owner->StartRoutine(EndAfter(animator->GetClipLength("OnEnter"), engine, endedAt));
    };
    std::uint64_t endedAt = 0;
    start(endedAt);
    float before = 0;
    // The frame limit ends the loop if the routine never finishes. `before` is taken ahead of each
    // step, so afterwards it holds the progress at the end of the frame before the last: 31 of 32
    // frames, about 0.97.
    while (endedAt == 0 && engine.FrameCount() < 100) {
        before = Normalized();
        engine.Step(kStep);
    }
    EXPECT_EQ(endedAt, 32u) << "0.5 s of 1/64 s frames";
    EXPECT_LT(before, 1.0f) << "still playing in the frame before";
    EXPECT_GE(Normalized(), 1.0f) << "over by the end of the frame the wait ended in";
    EXPECT_EQ(Scale(), 1.0f) << "the last key, exactly";

    // Time scale 0: neither the wait nor the animator moves; an unscaled animator still does.
    endedAt = 0;
    start(endedAt);
    engine.SetTimeScale(0.0f);
    // Step still receives the real frame length here, 64 times; only the game time derived from it
    // is zero. That is what lets the unscaled animator below move by 16 frames, to 0.75, while the
    // routine stays held.
    Run(1.0);
    EXPECT_EQ(endedAt, 0u);
    EXPECT_EQ(Scale(), 0.5f);
    animator->SetUpdateMode(engine::AnimatorUpdateMode::UnscaledTime);
    Run(0.25);
    EXPECT_FLOAT_EQ(Scale(), 0.75f);
    EXPECT_EQ(endedAt, 0u) << "the game-time wait is still held";
}

TEST_F(AnimatorTest, MissingStatesLayersAndClips) {
    engine::LogCapture capture;
    EXPECT_EQ(animator->GetLayerIndex("Base Layer"), 0);
    EXPECT_EQ(animator->GetLayerIndex("Top Layer"), -1);
    EXPECT_TRUE(animator->HasState(0, "OnExit"));
    EXPECT_FALSE(animator->HasState(0, "OnPause")) << "a view without a pause state";
    EXPECT_FALSE(animator->HasState(1, "OnExit")) << "no such layer";
    EXPECT_FLOAT_EQ(animator->GetClipLength("OnExit"), 0.25f);
    EXPECT_EQ(animator->GetClipLength("OnPause"), 0.0f);
    EXPECT_EQ(animator->Clips().size(), 4u);
    // An unknown state is reported in the log and the request dropped, so the update that follows
    // finds the animator still in its default state.
    animator->Play("OnPause");
    EXPECT_TRUE(capture.Contains("no state 'OnPause'"));
    animator->Update(0.0f);
    EXPECT_EQ(State(), "Default") << "nothing changed";

    // An animator that never got a controller answers every query with false, -1 or 0 instead of
    // failing.
    Animator* bare = engine.CreateNode("bare")->AddComponent<Animator>();
    EXPECT_FALSE(bare->HasState(0, "OnEnter"));
    EXPECT_EQ(bare->GetLayerIndex("Base Layer"), -1);
    EXPECT_EQ(bare->GetClipLength("OnEnter"), 0.0f);
    bare->Update(0.0f);  // nothing to do, and no harm
}

TEST_F(AnimatorTest, TriggersTakeTransitionsAndAreUsedUp) {
    engine::LogCapture capture;
    animator->SetTrigger("Land");
    engine.Step(kStep);
    EXPECT_EQ(State(), "Land");
    // Seven frames, because the step that took the trigger already moved Land on by one full
    // frame. Eight frames make 0.125 s, the key at -32.
    Run(0.125 - kStep);
    EXPECT_FLOAT_EQ(view->Transform().anchoredPosition.y, -32.0f);
    // Again while landing: from any state, the state restarts.
    animator->SetTrigger("Land");
    engine.Step(kStep);
    EXPECT_EQ(State(), "Land");
    // One frame of 1/64 s in a 0.25 s clip is 1/16. Had the state gone on instead of restarting,
    // this would read 9/16.
    EXPECT_FLOAT_EQ(Normalized(), 1.0f / 16);
    // The exit time hands over to Default; the used trigger does not bring Land back.
    Run(0.25);
    // With the frame above, 17 frames have passed since the restart, one more than Land's 16, so
    // its exit time of 1 has been reached.
    EXPECT_EQ(State(), "Default");
    Run(0.25);
    EXPECT_EQ(State(), "Default");
    // A trigger reset before the frame is not taken.
    animator->SetTrigger("Land");
    animator->ResetTrigger("Land");
    engine.Step(kStep);
    EXPECT_EQ(State(), "Default");
    animator->SetTrigger("Merge");
    // A trigger must be declared or, as "Land" is in this controller, named by a transition;
    // setting any other name is logged.
    EXPECT_TRUE(capture.Contains("no parameter 'Merge'"));
}

TEST_F(AnimatorTest, BoolsHoldAStateWhileSet) {
    animator->SetBool("isPlay", true);
    EXPECT_TRUE(animator->GetBool("isPlay"));
    // 48 frames against Blink's 32 leave 16 in the second pass. Green runs from 1 to 0 over the
    // clip, so it stands at 0.5. Unlike a trigger, the bool is not used up by the transition it
    // allows.
    Run(0.75);
    EXPECT_EQ(State(), "Blink");
    EXPECT_FLOAT_EQ(image->GetColor().g, 0.5f) << "looping: a quarter second into its second pass";
    Run(0.5);
    EXPECT_EQ(State(), "Blink");
    animator->SetBool("isPlay", false);
    engine.Step(kStep);
    EXPECT_EQ(State(), "Default");
}

TEST_F(AnimatorTest, TimePastAnExitCarriesIntoTheNextState) {
    auto controller = Controller(R"({
      "clips": [{"name": "Grow", "length": 0.25, "tracks": [{"property": "scale.x", "keys": [[0, 0], [0.25, 1]]}]},
                {"name": "Swell", "length": 0.5, "tracks": [{"property": "scale.x", "keys": [[0, 1], [0.5, 2]]}]}],
      "states": [{"name": "Grow"}, {"name": "Swell", "speed": 2}],
      "transitions": [{"from": "Grow", "to": "Swell"}]
    })");
    animator->SetController(controller);
    // One update crosses the state change: Grow uses 0.25 s and the remaining 0.05 s goes to
    // Swell, which at speed 2 plays 0.1 s of its 0.5 s clip. The scale is 1 + 0.1 / 0.5 = 1.2. The
    // comparison allows a small error because 0.3 has no exact binary form.
    animator->Update(0.3f);
    EXPECT_EQ(State(), "Swell") << "a transition without conditions waits for the end of its state";
    EXPECT_NEAR(Scale(), 1.2f, 1e-5) << "0.05 s past the exit, at double speed";
}

TEST_F(AnimatorTest, ControllersComeFromTemplatesInlineOrByResourcePath) {
    enginetest::TempResourceFolder folder;
    folder.WriteJson("Anim/Brick", nlohmann::json::parse(kController));
    engine::LogCapture capture;
    auto templ = engine::Template::FromJson(nlohmann::json::parse(R"({
      "name": "Brick",
      "components": [{"type": "Animator", "controller": "Anim/Brick", "updateMode": "UnscaledTime"}],
      "children": [
        {"name": "Panel", "components": [{"type": "CanvasGroup"}]},
        {"name": "Inline", "components": [{"type": "Animator", "controller": {
          "clips": [{"name": "Spin", "length": 1, "tracks": [{"property": "rotation", "keys": [[0, 0], [1, 360]]}]}],
          "states": [{"name": "Spin", "loop": true}]}}]},
        {"name": "Broken", "components": [{"type": "Animator", "controller": {
          "states": [{"name": "Idle", "clip": "Missing"}]}}]}
      ]
    })"));
    engine::Node* brick = engine::Instantiate(templ);
    ASSERT_NE(brick, nullptr);
    auto* fromFile = brick->GetComponent<Animator>();
    ASSERT_TRUE(fromFile->Controller());
    EXPECT_EQ(fromFile->Controller()->source, "Anim/Brick");
    EXPECT_EQ(fromFile->UpdateMode(), engine::AnimatorUpdateMode::UnscaledTime);
    fromFile->SetTrigger("Land");
    Run(0.125);
    EXPECT_FLOAT_EQ(brick->Transform().anchoredPosition.y, -32.0f);

    engine::Node* inline_ = brick->Find("Inline");
    Run(0.25);
    // Both runs count, 0.125 s and 0.25 s: 0.375 of a 360 degree turn is 135.
    EXPECT_FLOAT_EQ(inline_->Transform().localRotation, 135.0f) << "its default state, from the first frame";

    // A bad controller costs only that animator its controller; the node, the component and the
    // rest of the tree are still made.
    EXPECT_FALSE(brick->Find("Broken")->GetComponent<Animator>()->Controller());
    EXPECT_TRUE(capture.Contains("state 'Idle': no clip 'Missing'")) << "the problem is named";

    // A copy of the tree shares the file's controller and carries the inline one over.
    engine::Node* copy = engine::Instantiate(*brick);
    // Compares the pointers, so this checks for one shared controller and not merely an equal one.
    EXPECT_EQ(copy->GetComponent<Animator>()->Controller(), fromFile->Controller());
    ASSERT_TRUE(copy->Find("Inline")->GetComponent<Animator>()->Controller());
    EXPECT_EQ(copy->Find("Inline")->GetComponent<Animator>()->GetClipLength("Spin"), 1.0f);
}

// A component that writes down the clip events its node's animator sends, with the frame they came in.
struct EventLog : engine::Component, engine::AnimationEventReceiver {
    std::vector<std::pair<std::string, std::uint64_t>> calls;
    // The name arrives as a view, so it is copied into a string of its own before being stored for
    // later comparison.
    void OnAnimationEvent(std::string_view function) override {
        calls.emplace_back(std::string(function), GetEngine().FrameCount());
    }
};

// Demo's events are listed out of time order on purpose: the tests expect them sent, and kept
// after loading, in order of time. Idle has no clip, which is allowed as long as the state does
// not name one.
const char* const kEventController = R"({
  "clips": [
    {"name": "Demo", "length": 1.0, "events": [
      {"time": 0.5, "function": "Middle"}, {"time": 0, "function": "Start"}, {"time": 0.75, "function": "Late"}]},
    {"name": "Once", "length": 0.25, "events": [{"time": 0.125, "function": "Half"}]}
  ],
  "default": "Idle",
  "states": [{"name": "Idle"}, {"name": "Demo", "loop": true}, {"name": "Once"}]
})";

TEST_F(AnimatorTest, ClipEventsFireAtTheirTimesOnGameTimeAndOnEveryLoop) {
    auto* log = view->AddComponent<EventLog>();
    auto* other = view->AddComponent<EventLog>();
    animator->SetController(Controller(kEventController));
    animator->Play("Demo");
    animator->Update(0.0f);
    EXPECT_TRUE(log->calls.empty()) << "advancing by zero passes no time";
    // The number of the next step, the first to move time on. An event fires in the frame that
    // starts at its time, not the one that ends there: 32 steps end exactly at 0.5 s, and Middle
    // comes with the 33rd, `first + 32`. For the same reason the run of 128 steps stops just short
    // of a third Start.
    const std::uint64_t first = engine.FrameCount() + 1;
    Run(2.0);
    // 1/64 s frames: 0.5 s is frame 32 of a loop, 0.75 s frame 48; each loop starts anew at frame 64.
    const std::vector<std::pair<std::string, std::uint64_t>> expected = {
        {"Start", first},      {"Middle", first + 32}, {"Late", first + 48},
        {"Start", first + 64}, {"Middle", first + 96}, {"Late", first + 112},
    };
    EXPECT_EQ(log->calls, expected);
    EXPECT_EQ(other->calls, expected) << "every receiver on the node is told";

    // Game time held: nothing fires; a long frame over the rest of a loop fires what it passes, in order.
    log->calls.clear();
    engine.SetTimeScale(0.0f);
    Run(1.0);
    EXPECT_TRUE(log->calls.empty());
    engine.SetTimeScale(1.0f);
    engine.Step(0.6f);  // from 0 into the next loop: 0 .. 0.6
    // The Start left over from the exact end of the last run comes first, then Middle at 0.5 s;
    // Late at 0.75 s lies beyond the 0.6 s passed.
    ASSERT_EQ(log->calls.size(), 2u);
    EXPECT_EQ(log->calls[0].first, "Start");
    EXPECT_EQ(log->calls[1].first, "Middle");

    // A state that does not loop sends its events once.
    log->calls.clear();
    animator->Play("Once");
    Run(1.0);
    ASSERT_EQ(log->calls.size(), 1u);
    EXPECT_EQ(log->calls[0].first, "Half");
}

TEST(AnimatorJsonTest, BadDataIsRefusedWithTheReason) {
    struct Case {
        const char* json;
        const char* reason;
    };
    const Case cases[] = {
        {R"({"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "B"}]})", "no state 'B'"},
        {R"({"states": [{"name": "A", "lop": true}]})", "unknown member 'lop'"},
        {R"({"clips": [{"name": "C", "tracks": [{"property": "colour", "keys": [[0, 1]]}]}], "states": []})",
         "no property 'colour'"},
        {R"({"clips": [{"name": "C", "tracks": [{"property": "anchoredPosition", "keys": [[0, 1]]}]}]})",
         "not a value for 'anchoredPosition'"},
        {R"({"clips": ["Anim/Nowhere"], "states": []})", "no animation clip at 'Anim/Nowhere'"},
        {R"({"layers": [{"name": "Base Layer", "states": [{"name": "A"}, {"name": "A"}]}]})", "a second state"},
        {R"({"parameters": [{"name": "p", "type": "Float"}], "states": []})", "Trigger or Bool"},
        {R"({"clips": [{"name": "C", "events": [{"time": -1, "function": "F"}]}], "states": []})",
         "'time' must be a number from 0"},
        {R"({"clips": [{"name": "C", "events": [{"time": 0}]}], "states": []})", "'function' is missing"},
        {R"({"clips": [{"name": "C", "events": [{"time": 0, "function": "F", "args": 1}]}], "states": []})",
         "unknown member 'args'"},
    };
    // Each text is well-formed JSON, so parse succeeds and the refusal comes from the controller
    // reader. The reason is matched as a part of the message, which leaves the wording around it
    // free.
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(engine::ControllerFromJson(nlohmann::json::parse(c.json), "", error)) << c.json;
        EXPECT_NE(error.find(c.reason), std::string::npos) << "got: " << error;
    }
}

TEST(AnimatorJsonTest, ControllerSurvivesARoundTrip) {
    auto controller = Controller(kController);
    std::string error;
    auto again = engine::ControllerFromJson(engine::ControllerToJson(*controller), "", error);
    ASSERT_TRUE(again) << error;
    // Comparing the two written forms shows that nothing written is lost in reading. A member the
    // writer left out would be missing from both and go unnoticed, so the next lines look at
    // single values: Land's exit time and the alpha of Blink's last colour key.
    EXPECT_EQ(engine::ControllerToJson(*again), engine::ControllerToJson(*controller));
    EXPECT_EQ(again->layers[0].transitions[1].exitTime, 1.0f);
    EXPECT_EQ(again->FindClip("Blink")->tracks[0].keys[1].value[3], 0.5f);
    auto events = Controller(kEventController);
    auto eventsAgain = engine::ControllerFromJson(engine::ControllerToJson(*events), "", error);
    ASSERT_TRUE(eventsAgain) << error;
    ASSERT_EQ(eventsAgain->FindClip("Demo")->events.size(), 3u);
    EXPECT_EQ(eventsAgain->FindClip("Demo")->events[0].function, "Start") << "kept in time order";
}

}  // namespace
