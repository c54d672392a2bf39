/*
 * Tests how animated views move through their enter, exit, pause and resume states, which sounds
 * they play and which buttons close them. Each test writes view templates, pushes and pops views
 * on the stack, and compares the shared journal of calls with the expected order. Frames are
 * driven by the test host, so the waits are chosen to fall just before or after the end of a clip
 * or delay. Taking the journal also empties it, which is why tests take it once before the step
 * they are interested in.
 */
#include "ViewTestSupport.h"

#include "engine/input/EventSystem.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "media/AudioManager.h"
#include "ui/SubAnimation.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using UI::UIType;
using uitest::Make;
using Lines = std::vector<std::string>;

// A sub-animation that journals, and optionally fails.
class ProbePart : public UI::SubAnimation {
public:
    bool fails = false;
    void OnEnter() override { Step("OnEnter"); }
    void OnExit() override { Step("OnExit"); }

private:
    // The call is journaled before the throw, so a failing part still shows that it was reached.
    void Step(const char* call) {
        uitest::Journal().push_back(GetNode().Name() + "." + call);
        if (fails) throw std::runtime_error("part failed");
    }
};

class AnimatedViews : public uitest::ViewTest {
protected:
    AnimatedViews() {
        // The function-local static registers the component once per process, although the fixture
        // is constructed anew for each test. Templates can then name "ProbePart" and set its
        // `fails` field.
        static const bool registered = [] {
            engine::RegisterComponent<ProbePart>("ProbePart").Field("fails", &ProbePart::fails);
            return true;
        }();
        (void)registered;
        WriteProbe(UIType::HomeView);
    }
    UI::AnimateView* Animated(const UIType& entry) {
        engine::Node* root = View(entry);
        return root ? root->GetComponent<UI::AnimateView>() : nullptr;
    }
    // Taps the node at `path` inside the view and gives the click two frames to take effect. A
    // failed ASSERT here leaves only this helper, not the test that called it.
    void Tap(const std::string& path, const UIType& entry) {
        engine::Node* node = View(entry)->Find(path);
        ASSERT_NE(node, nullptr) << path;
        ASSERT_TRUE(engine::EventSystem::Of(Engine()).InjectTapOnNode(*node)) << path;
        Frames(2);
    }
};

// The enter clip lasts 0.5 s and the exit clip 0, so Pop() has to run the exit, its end and the
// resume of the view below before it returns. No frame runs between Pop() and the check.
TEST_F(AnimatedViews, WithoutAnExitClipTheExitEndsInTheSameCall) {
    WriteTemplate("View/Dialogs/PauseView", uitest::AnimatedTemplate("PauseView", 0.5f, 0.0f));
    UI::ContextManager::PushContext(Make<UIType::HomeView>(), true);
    UI::ContextManager::PushContext(Make<UIType::PauseView>(), true);
    EXPECT_EQ(Animated(UIType::PauseView)->exitAnimationLength, 0.0f);
    // Drops the lines from the two pushes, so that only the pop is compared.
    TakeJournal();
    Stack().Pop(UIType::PauseView, true);
    EXPECT_EQ(TakeJournal(), (Lines{"PauseView.OnExit", "PauseView.OnExitAnimateEnd", "HomeView.OnResume"}));
}

TEST_F(AnimatedViews, StatesEndAfterTheirClipInRealTimeOrAtOnceWithoutOne) {
    WriteTemplate("View/HomeView", uitest::AnimatedTemplate("HomeView", 0.5f, 0.3f));
    WriteProbe(UIType::PauseView);
    UI::ContextManager::PushContext(Make<UIType::HomeView>(), true);
    EXPECT_EQ(Animated(UIType::HomeView)->exitAnimationLength, 0.3f);
    EXPECT_EQ(Animated(UIType::HomeView)->GetAnimationLength("OnEnter"), 0.5f);
    EXPECT_EQ(TakeJournal(), (Lines{"HomeView.OnEnter"}));
    Engine().SetTimeScale(0.0f);  // a held game does not hold a view: it animates on real time
    // 0.45 s is short of the 0.5 s enter clip, so nothing may have ended yet; the next 0.1 s
    // brings the total to 0.55 s, past its end.
    Host().RunFor(0.45);
    EXPECT_TRUE(TakeJournal().empty());
    Host().RunFor(0.1);
    EXPECT_EQ(TakeJournal(), (Lines{"HomeView.OnEnterAnimateEnd"}));
    Engine().SetTimeScale(1.0f);

    // No "OnPause" or "OnResume" state: those end at once.
    UI::ContextManager::PushContext(Make<UIType::PauseView>(), true);
    Stack().Pop(UIType::PauseView, true);
    // The view below is paused, and that pause has ended, before the new view is even initialised.
    // PauseView comes from a plain probe template here, so it adds no AnimateEnd lines of its own.
    EXPECT_EQ(TakeJournal(), (Lines{"HomeView.OnPause", "HomeView.OnPauseAnimateEnd", "PauseView.OnInit",
                                    "PauseView.OnEnter", "PauseView.OnExit", "HomeView.OnResume",
                                    "HomeView.OnResumeAnimateEnd"}));
}

TEST_F(AnimatedViews, AnExitDuringTheEnterStateCancelsTheEntersEnd) {
    WriteTemplate("View/Dialogs/PauseView", uitest::AnimatedTemplate("PauseView", 0.5f, 0.3f));
    UI::ContextManager::PushContext(Make<UIType::HomeView>(), true);
    UI::ContextManager::PushContext(Make<UIType::PauseView>(), true);
    // The pop comes 0.2 s into the 0.5 s enter clip. The 1.0 s that follows covers both the 0.3 s
    // exit clip and the 0.3 s the enter had left, so a leftover enter end would show up in the
    // journal.
    Host().RunFor(0.2);
    Stack().Pop(UIType::PauseView, true);
    Host().RunFor(1.0);
    Lines journal = TakeJournal();
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "PauseView.OnEnterAnimateEnd"), 0);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "PauseView.OnExitAnimateEnd"), 1);
}

// Asking for a state the animator does not have must log an error and leave the journal empty, so
// no end callback is reported for a state that never ran.
TEST_F(AnimatedViews, AnUnknownStateIsLoggedAndEndsNothing) {
    WriteTemplate("View/Dialogs/PauseView", uitest::AnimatedTemplate("PauseView", 0.0f, 0.0f));
    UI::ContextManager::PushContext(Make<UIType::PauseView>(), true);
    TakeJournal();
    engine::LogCapture log;
    Animated(UIType::PauseView)->SetAnimatorState(Stack().PeekOrNull(), "Wobble");
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "SetAnimatorState failured:0 Wobble"), 1u);
    EXPECT_TRUE(TakeJournal().empty());
}

// Both parts get their enter and exit calls although the first one throws each time. The exception
// is logged and must stop neither the next part nor the view itself.
TEST_F(AnimatedViews, SubAnimationsFollowEnterAndExitEvenWhenOneFails) {
    nlohmann::json parts = nlohmann::json::array({
        {{"name", "Broken"}, {"components", {{{"type", "ProbePart"}, {"fails", true}}}}},
        {{"name", "Fine"}, {"components", {{{"type", "ProbePart"}}}}},
    });
    nlohmann::json view = uitest::AnimatedTemplate("PauseView", 0.0f, 0.0f, parts);
    // Lists the parts by node name in the order they are to be called; the failing one goes first
    // so that its exception has something to interrupt.
    view["components"][0]["anims"] = {"Broken", "Fine"};
    WriteTemplate("View/Dialogs/PauseView", view);
    engine::LogCapture log;
    UI::ContextManager::PushContext(Make<UIType::PauseView>(), true);
    Stack().Pop(UIType::PauseView, true);
    // Without clips a state ends before the sub-animations get their turn.
    EXPECT_EQ(TakeJournal(), (Lines{"PauseView.OnEnter", "PauseView.OnEnterAnimateEnd", "Broken.OnEnter", "Fine.OnEnter",
                                    "PauseView.OnExit", "PauseView.OnExitAnimateEnd", "Broken.OnExit", "Fine.OnExit"}));
    // One error for the enter and one for the exit.
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "part failed"), 2u);
}

// The enter sound is requested during the push itself, while the exit sound waits a tenth of a
// second after the pop.
TEST_F(AnimatedViews, PopInSoundOnEnterPopOutSoundATenthLaterOnExit) {
    WriteTemplate("View/Dialogs/PauseView", uitest::AnimatedTemplate("PauseView", 0.0f, 0.0f));
    UI::ContextManager::PushContext(Make<UIType::PauseView>(), true);
    auto* audio = corvan::AudioManager::Instance();
    ASSERT_NE(audio, nullptr);
    ASSERT_EQ(audio->Requests().size(), 1u);
    EXPECT_EQ(audio->Requests()[0].id, corvan::eAudioId::audio_pause_in);
    Stack().Pop(UIType::PauseView, true);
    // 0.05 s after the pop the delay is still running, so there is still one request; at 0.15 s it
    // has passed and the second one is there.
    Host().RunFor(0.05);
    EXPECT_EQ(audio->Requests().size(), 1u);
    Host().RunFor(0.1);
    ASSERT_EQ(audio->Requests().size(), 2u);
    EXPECT_EQ(audio->Requests()[1].id, corvan::eAudioId::audio_pause_out);
    EXPECT_FALSE(audio->Requests()[1].isLoop);
    EXPECT_TRUE(audio->Requests()[1].isCheckMuted);
}

// At speed 2 the scale takes 0.5 s to rise from 1.0 to 1.1 and 0.5 s to fall back. The checks at
// 0.5 s, 1.0 s and 1.5 s therefore meet the top, the bottom and the top of the next breath.
TEST_F(AnimatedViews, BreathingPulsesBetweenOneAndATenthMore) {
    WriteTemplate("View/Dialogs/PauseView", uitest::AnimatedTemplate("PauseView", 0.0f, 0.0f, {{{"name", "Icon"}}}));
    UI::ContextManager::PushContext(Make<UIType::PauseView>(), true);
    engine::Node* icon = View(UIType::PauseView)->Find("Icon");
    engine::Sequence breath = Animated(UIType::PauseView)->PlayBreathAnim(icon, 2.0f);  // twice as fast
    ASSERT_TRUE(breath.IsActive());
    Host().RunFor(0.5);
    EXPECT_NEAR(icon->Transform().localScale.x, 1.1f, 0.01f);
    Host().RunFor(0.5);
    EXPECT_NEAR(icon->Transform().localScale.y, 1.0f, 0.01f);
    Host().RunFor(0.5);
    EXPECT_NEAR(icon->Transform().localScale.x, 1.1f, 0.01f) << "it goes on";

    engine::LogCapture log;
    // A null node gives back an inactive sequence and an error in the log instead of a crash.
    EXPECT_FALSE(Animated(UIType::PauseView)->PlayBreathAnim(nullptr, 1.0f).IsActive());
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "PlayBreathAnim error: ,rootTf is null"), 1u);
}

// Three buttons are tapped in turn: the backdrop, the close button and one the view knows nothing
// about. Each click must be reported once with the page and button name, but only the first two
// may close the view.
TEST_F(AnimatedViews, BackdropAndCloseButtonsCloseTheViewAndEveryClickIsReported) {
    nlohmann::json children = nlohmann::json::array(
        {{{"name", "Mask"}, {"rect", {{"stretch", true}}}, {"components", {{{"type", "Image"}, {"color", "00000080"}},
                                                                            {{"type", "Button"}}}}},
         uitest::ButtonNode("Close"), uitest::ButtonNode("Other")});
    // Puts the two buttons 600 above and below the centre, so that they do not sit on the middle
    // of the stretched backdrop.
    children[1]["rect"]["anchoredPosition"] = {0, 600};
    children[2]["rect"]["anchoredPosition"] = {0, -600};
    nlohmann::json view = uitest::ViewTemplate("PauseView", "ProbeView", children);
    // These fields name the nodes whose buttons close the view; "Other" is left out on purpose.
    view["components"][0]["mMaskBtn"] = "Mask";
    view["components"][0]["mCloseBtn"] = "Close";
    WriteTemplate("View/Dialogs/PauseView", view);
    UI::ContextManager::PushContext(Make<UIType::HomeView>(), true);

    struct Case {
        const char* button;
        bool closes;
    };
    for (const Case& c : {Case{"Mask", true}, Case{"Close", true}, Case{"Other", false}}) {
        UI::ContextManager::PushContext(Make<UIType::PauseView>(), true);
        int ownClicks = 0;
        auto* button = View(UIType::PauseView)->Find(c.button)->GetComponent<engine::Button>();
        // The handler refers to a local of this loop round, and the view object can still be
        // fetched after it is popped, so the handler is unsubscribed before the round ends.
        const auto id = button->onClick.Subscribe([&] { ++ownClicks; });
        TakeJournal();
        ClearEvents();
        Tap(c.button, UIType::PauseView);
        button->onClick.Unsubscribe(id);
        EXPECT_EQ(ownClicks, 1) << c.button << ": the button's own action still runs";
        const auto clicks = Events("Button_Click");
        ASSERT_EQ(clicks.size(), 1u) << c.button;
        EXPECT_EQ(clicks[0].params, (std::map<std::string, std::string>{{"Page", "PauseView"}, {"source", c.button}}));
        if (c.closes) {
            EXPECT_EQ(TakeJournal(), (Lines{"PauseView.OnExit", "HomeView.OnResume"})) << c.button;
            EXPECT_EQ(Stack().GetCount(), 1) << c.button;
        } else {
            EXPECT_TRUE(TakeJournal().empty()) << c.button;
            // "Other" leaves the view open, so it is popped by hand to give the stack the same
            // state for a next round.
            Stack().Pop(UIType::PauseView, true);
        }
    }
    // The popped view can still be fetched, and its source is the page name that the click events
    // carried.
    EXPECT_EQ(View(UIType::PauseView)->GetComponent<UI::BaseView>()->source, "PauseView");
}

}  // namespace
