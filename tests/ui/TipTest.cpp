/*
 * Drives toasts and the settings dialog through ContextManager, advances the host by frames or
 * seconds, and checks what a player would see at that moment. The tests compare two things that
 * change at different times: the context on the stack and the view's node with its text, alpha,
 * animator state and active flag. A faded toast is inactive while its context stays on the stack,
 * whereas a closed dialog leaves the stack before its node is hidden.
 */
#include "ViewTestSupport.h"

#include "engine/anim/Animator.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Text.h"
#include "ui/SettingContext.h"
#include "ui/TipContext.h"
#include "ui/TipView.h"

#include <memory>
#include <string>

namespace {

using UI::UIType;

class Toasts : public uitest::RealViews {
protected:
    engine::Node* Tip() { return View(UIType::TipView); }
    std::string Shown() { return Tip()->Find("Panel/Text")->GetComponent<engine::Text>()->GetText(); }
    // Reads the state on the animator's layer 0, so it tells that the fade has begun, not that it
    // has finished; the end shows in ActiveSelf.
    bool Fading() {
        auto* animator = Tip()->GetComponent<engine::Animator>();
        return animator->GetCurrentAnimatorStateInfo(0).IsName("OnExit");
    }
};

TEST_F(Toasts, TwoToastsInARowLeaveOneShowingTheSecond) {
    UI::ContextManager::PushTip("第一条", 2.0f);
    Frames(3);
    UI::ContextManager::PushTip("第二条", 2.0f);
    Frames(3);
    EXPECT_EQ(Stack().GetCount(), 1);
    auto tip = std::dynamic_pointer_cast<UI::TipContext>(Stack().PeekOrNull());
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->content, "第二条");
    EXPECT_EQ(Shown(), "第二条");
    EXPECT_TRUE(Tip()->ActiveSelf());
    EXPECT_FALSE(Fading());
    // The counter already holds the number for the next toast, so the newest toast carries one
    // less: if it took 7, sequeId reads 8.
    EXPECT_EQ(tip->id, UI::TipContext::sequeId - 1) << "each toast has the next number";
}

TEST_F(Toasts, AToastOfTwoSecondsStartsToFadeAboutTwoPointOneFiveSecondsLater) {
    UI::ContextManager::PushTip("已复制", 2.0f);
    auto* group = Tip()->GetComponent<engine::CanvasGroup>();
    EXPECT_EQ(group->Alpha(), 0.0f) << "a toast starts fully transparent";
    Host().RunFor(0.5);
    EXPECT_EQ(group->Alpha(), 1.0f) << "its enter clip has faded it in";
    // The steps add up from the push: 0.5 + 1.6 = 2.10 s, then 2.20 s, then 2.80 s. The first two
    // bracket the start of the fade at about 2.15 s.
    Host().RunFor(2.10 - 0.5);
    EXPECT_FALSE(Fading()) << "still showing at 2.10 s";
    Host().RunFor(0.10);
    EXPECT_TRUE(Fading()) << "fading by 2.20 s";
    Host().RunFor(0.6);
    EXPECT_FALSE(Tip()->ActiveSelf()) << "hidden once faded out";
    EXPECT_EQ(Stack().GetCount(), 1) << "its context stays until the next toast";
}

TEST_F(Toasts, TheCountdownRunsOnRealTimeAndTheCompletedActionRunsOnceFaded) {
    int completed = 0;
    auto tip = std::make_shared<UI::TipContext>("LB_GAME_TIP", 1.0f);
    tip->completed = [&completed] { ++completed; };
    UI::ContextManager::Instance().Push(tip, false);
    Engine().SetTimeScale(0.0f);  // a toast over a held game still goes
    Host().RunFor(1.0);
    EXPECT_FALSE(Fading());
    // By 2.8 s the one-second toast has run out and faded, even at time scale 0; a countdown on
    // scaled time would leave completed at 0.
    Host().RunFor(1.8);
    EXPECT_EQ(completed, 1);
    Host().RunFor(3.0);
    EXPECT_EQ(completed, 1) << "once";
    Engine().SetTimeScale(1.0f);
    EXPECT_NE(tip->content, "LB_GAME_TIP") << "the key was looked up";
}

TEST_F(Toasts, ThePanelFitsTheText) {
    UI::ContextManager::PushTip("短", 2.0f);
    Frames(2);
    // Saved as a number, since the longer toast resizes the panel afterwards.
    const float narrow = engine::RectLayout::Size(*Tip()->Find("Panel")).x;
    UI::ContextManager::PushTip("这是一条比较长一些的提示文字", 2.0f);
    Frames(2);
    const float wide = engine::RectLayout::Size(*Tip()->Find("Panel")).x;
    EXPECT_GT(wide, narrow + 300.0f);
    EXPECT_LT(wide, 1080.0f);
}

class Settings : public uitest::RealViews {};

TEST_F(Settings, TheSettingsDialogShowsItselfAndHidesWhenItsExitEnds) {
    UI::ContextManager::PushContext(std::make_shared<UI::SettingContext>(), true);
    engine::Node* view = View(UIType::SettingView);
    ASSERT_NE(view, nullptr);
    Host().RunFor(0.5);
    EXPECT_TRUE(view->ActiveInHierarchy());
    Tap(UIType::SettingView, "Panel/BtnClose");
    EXPECT_EQ(Stack().GetCount(), 0);
    EXPECT_TRUE(view->ActiveSelf()) << "the exit animation plays first";
    // Closing has already popped the context; these 0.3 s let the exit clip end, which is what
    // deactivates the node.
    Host().RunFor(0.3);
    EXPECT_FALSE(view->ActiveSelf());

    UI::ContextManager::PushContext(std::make_shared<UI::SettingContext>(), true);
    Host().RunFor(0.5);
    EXPECT_TRUE(view->ActiveSelf()) << "shown again on the next push";
    engine::EventSystem::Of(Engine()).InjectTap({60, 60});  // the backdrop around the card
    Frames(2);
    EXPECT_EQ(Stack().GetCount(), 0);
}

}  // namespace
