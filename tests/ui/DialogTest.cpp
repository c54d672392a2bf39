#include "ViewTestSupport.h"

#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "ui/DialogContext.h"
#include "ui/GameFlow.h"
#include "ui/DialogView.h"
#include "bus/Message.h"
#include "bus/MsgType.h"

#include <any>

#include <memory>
#include <string>
#include <vector>

namespace {

using UI::DialogContext;
using UI::UIType;
using Lines = std::vector<std::string>;

class Dialogs : public uitest::RealViews {
protected:
    // The callbacks keep their own copy of the title, so each journal line tells which dialog's
    // action ran. afterExit selects the moment: false runs the action as closing begins, true
    // holds it until the exit animation, and the ad if there is one, are over.
    std::shared_ptr<DialogContext> MakeDialog(const std::string& title, bool showAd, bool afterExit) {
        auto dialog = std::make_shared<DialogContext>(
            title, "确定要重新开始吗？", [this, title] { journal.push_back("ok " + title); },
            [this, title] { journal.push_back("center " + title); }, showAd);
        dialog->isExitAnimCall = afterExit;
        return dialog;
    }
    // "(none)" stands for a missing node, so a wrong path fails as a text mismatch. The view
    // itself must already exist.
    std::string Shown(const std::string& path) {
        engine::Node* node = View(UIType::DialogView)->Find(path);
        return node ? node->GetComponent<engine::Text>()->GetText() : "(none)";
    }
    bool Visible() { return View(UIType::DialogView)->ActiveInHierarchy(); }
    Lines journal;
};

// The order is action, exit animation, ad. The first check comes right after the tap, when the ad
// has not been shown, and the dialog is hidden by the time it is.
TEST_F(Dialogs, TheActionRunsAsTheDialogStartsToCloseWhenNotAskedToWait) {
    uitest::InterstitialStandIn ad(Engine(), &journal, 10);
    UI::ContextManager::PushContext(MakeDialog("A", true, false), true);
    Host().RunFor(0.5);
    Tap(UIType::DialogView, "Panel/BtnOk");
    EXPECT_EQ(journal, (Lines{"ok A"})) << "before the exit animation and the ad";
    Host().RunFor(0.3);  // the exit animation is over: the interstitial
    EXPECT_EQ(journal, (Lines{"ok A", "ad shown DialogView"}));
    EXPECT_FALSE(Visible());
    Frames(12);
    EXPECT_EQ(journal, (Lines{"ok A", "ad shown DialogView", "ad closed"}));
}

// The same steps with the waiting flag set: the action moves from first place to last, behind "ad
// closed". Waiting covers the whole interstitial and not just the 0.3 seconds in which the dialog
// leaves.
TEST_F(Dialogs, WaitingTheActionRunsOnlyAfterTheInterstitialHasClosed) {
    uitest::InterstitialStandIn ad(Engine(), &journal, 10);
    UI::ContextManager::PushContext(MakeDialog("A", true, true), true);
    Host().RunFor(0.5);
    Tap(UIType::DialogView, "Panel/BtnOk");
    EXPECT_TRUE(journal.empty());
    Host().RunFor(0.3);
    EXPECT_EQ(journal, (Lines{"ad shown DialogView"}));
    Frames(12);
    EXPECT_EQ(journal, (Lines{"ad shown DialogView", "ad closed", "ok A"}));
}

// With showAd false nothing follows the animation, so its end releases the action. The center
// button obeys the same flag as the OK button.
TEST_F(Dialogs, WithoutAnAdAWaitingActionRunsWhenTheExitAnimationEnds) {
    UI::ContextManager::PushContext(MakeDialog("A", false, true), true);
    Host().RunFor(0.5);
    Tap(UIType::DialogView, "Panel/BtnCenter");
    EXPECT_TRUE(journal.empty());
    EXPECT_TRUE(Visible()) << "the exit animation plays";
    Host().RunFor(0.3);
    EXPECT_EQ(journal, (Lines{"center A"}));
    EXPECT_FALSE(Visible());
}

// The mask and the close button have no callback of their own and share the center one. The path
// doubles as the title, so the journal names the control that was used.
TEST_F(Dialogs, EveryOtherWayOfClosingRunsOnCenter) {
    for (const char* path : {"Mask", "Panel/BtnClose", "Panel/BtnCenter"}) {
        journal.clear();
        UI::ContextManager::PushContext(MakeDialog(path, false, false), true);
        Host().RunFor(0.5);
        if (std::string(path) == "Mask") {
            // The backdrop is what lies around the card: a tap near the screen's corner.
            engine::EventSystem::Of(Engine()).InjectTap({60, 60});
            Frames(2);
        } else {
            Tap(UIType::DialogView, path);
        }
        EXPECT_EQ(journal, (Lines{std::string("center ") + path}));
        // The dialog has to be gone before the next round, or the push would re-enter it with the
        // old title and callbacks.
        Host().RunFor(0.5);
        EXPECT_EQ(Stack().GetCount(), 0);
    }
}

// The first tap settles the answer. The second OK tap and the backdrop tap fall within the exit
// animation, and the backdrop would otherwise add "center A" to the journal.
TEST_F(Dialogs, AnActionRunsOnceEvenWhenThePlayerTapsAgainWhileItCloses) {
    UI::ContextManager::PushContext(MakeDialog("A", false, true), true);
    Host().RunFor(0.5);
    Tap(UIType::DialogView, "Panel/BtnOk");
    Tap(UIType::DialogView, "Panel/BtnOk");  // no longer interactable
    engine::EventSystem::Of(Engine()).InjectTap({60, 60});  // the backdrop still is
    Frames(2);
    Host().RunFor(0.5);
    EXPECT_EQ(journal, (Lines{"ok A"}));
}

// The second context is dropped because one of its class is already on top, so the title, the
// single stack entry and the action all belong to the first.
TEST_F(Dialogs, ADialogPushedOverAnOpenOneReentersWithTheOldTextsAndActions) {
    UI::ContextManager::PushContext(MakeDialog("第一个", false, false), true);
    Host().RunFor(0.5);
    UI::ContextManager::PushContext(MakeDialog("第二个", false, false), true);
    Host().RunFor(0.5);
    EXPECT_EQ(Shown("Panel/Ribbon/Title"), "第一个");
    EXPECT_EQ(Stack().GetCount(), 1);
    Tap(UIType::DialogView, "Panel/BtnOk");
    EXPECT_EQ(journal, (Lines{"ok 第一个"}));
}

// Texts found in the language table are replaced and others shown as they are, as the content line
// is. The center label was not set and falls back to "取消". The hidden close button stays in the
// tree as an inactive node, so it can still be found.
TEST_F(Dialogs, TextsComeFromTheContextAndTheCloseButtonShowsOnlyWhenAsked) {
    auto dialog = MakeDialog("LB_DIALOG_EXITAFFIRM_TITLE", false, false);
    dialog->okText = "LB_DIALOG_EXITAFFIRM_BTN_OK";
    dialog->hasCloseBtn = false;
    UI::ContextManager::PushContext(dialog, true);
    Host().RunFor(0.5);
    EXPECT_EQ(Shown("Panel/Ribbon/Title"), "退出游戏") << "keys are looked up in the language table";
    EXPECT_EQ(Shown("Panel/Content"), "确定要重新开始吗？");
    EXPECT_EQ(Shown("Panel/BtnOk/Label"), "退出游戏");
    EXPECT_EQ(Shown("Panel/BtnCenter/Label"), "取消");
    EXPECT_FALSE(View(UIType::DialogView)->Find("Panel/BtnClose")->ActiveSelf());

    Tap(UIType::DialogView, "Panel/BtnCenter");
    // Lets the first dialog leave the stack, since a push over it would keep its context.
    Host().RunFor(0.5);
    DialogContext::PushDialog("", "", nullptr, nullptr, false);  // the defaults: a close button, no wait
    Host().RunFor(0.5);
    EXPECT_TRUE(View(UIType::DialogView)->Find("Panel/BtnClose")->ActiveSelf());
    auto* view = View(UIType::DialogView)->GetComponent<UI::DialogView>();
    ASSERT_NE(view->mDialogContext, nullptr);
    EXPECT_FALSE(view->mDialogContext->isExitAnimCall);
    // The earlier dialog's own OK text is gone: labels are set from the new context each time one
    // enters.
    EXPECT_EQ(Shown("Panel/BtnOk/Label"), "确定");
}

}  // namespace

namespace {

// The run state manager as the exit confirmation sees it: it only asks for home.
class HomeRecorder : public UI::GameFlow {
public:
    void RestartGame(const std::string&, float) override {}
    void GameOver(const std::string&) override {}
    // Keeps the source so a test can tell who asked; the second argument plays no part.
    void ToHome(const std::string& source, float) override { homes.push_back(source); }
    std::vector<std::string> homes;
};

// Adds the two things the exit confirmation talks to: a listener that collects play-state messages
// in order and a recording GameFlow.
class ExitConfirmation : public Dialogs {
protected:
    ExitConfirmation() {
        UI::Message::AddListener(UI::MsgType::GAME_PLAY_STATE, listener_);
        UI::GameFlow::Install([this]() -> UI::GameFlow* { return &flow; });
    }
    // The installed function hands out a pointer to a member of this fixture, so it is withdrawn
    // before that member is destroyed. The listener writes to states and is removed for the same
    // reason.
    ~ExitConfirmation() override {
        UI::GameFlow::Install(nullptr);
        UI::Message::RemoveListener(UI::MsgType::GAME_PLAY_STATE, listener_);
    }
    // Replaces the base version for these tests: it looks at the exit confirmation's view and at
    // that node's own flag, leaving its parents out.
    bool Visible() { return View(UIType::ExitAffirmView)->ActiveSelf(); }
    std::vector<UI::MsgSubType> states;
    HomeRecorder flow;

private:
    // The pointer form of any_cast gives null for another payload type, so such messages are
    // passed over without an exception.
    UI::Message::Listener listener_{[this](const std::any& payload) {
        if (const auto* state = std::any_cast<UI::MsgSubType>(&payload)) states.push_back(*state);
    }};
};

// Opening pauses play at once, before the view has finished entering, and sets isOpenExit. Staying
// sends a single GAME_RESUME and clears the flag, while the leave callback and ToHome remain
// untouched.
TEST_F(ExitConfirmation, StayingResumesPlayHidesAtOnceAndShowsAnInterstitial) {
    uitest::InterstitialStandIn ad(Engine(), &journal, 60);
    int left = 0;
    DialogContext::PushExitAffirm("GAME_HOME", [&left] { ++left; });
    EXPECT_TRUE(DialogContext::isOpenExit);
    EXPECT_EQ(states, (std::vector<UI::MsgSubType>{UI::MsgSubType::GAME_PAUSE}));
    Host().RunFor(0.5);
    EXPECT_EQ(View(UIType::ExitAffirmView)->Find("Panel/BtnClose"), nullptr);
    EXPECT_EQ(View(UIType::ExitAffirmView)->Find("Panel/Ribbon/Title")->GetComponent<engine::Text>()->GetText(),
              "退出游戏");

    Tap(UIType::ExitAffirmView, "Panel/BtnCenter");
    EXPECT_FALSE(DialogContext::isOpenExit);
    EXPECT_EQ(states, (std::vector<UI::MsgSubType>{UI::MsgSubType::GAME_PAUSE, UI::MsgSubType::GAME_RESUME}));
    EXPECT_FALSE(Visible()) << "hidden as soon as it was answered";
    EXPECT_TRUE(journal.empty());
    // The view is already hidden, but the interstitial still waits for this time to pass.
    Host().RunFor(0.3);
    EXPECT_EQ(journal, (Lines{"ad shown ExitAffirmView"}));
    Frames(60);
    EXPECT_EQ(journal, (Lines{"ad shown ExitAffirmView", "ad closed"}));
    EXPECT_EQ(left, 0);
    EXPECT_TRUE(flow.homes.empty());
}

// Leaving also sends GAME_RESUME, so play is not left paused. In addition ToHome gets the source
// given to PushExitAffirm, and the callback runs once. All of it happens with the tap, ahead of
// the interstitial.
TEST_F(ExitConfirmation, LeavingResumesPlayGoesHomeThenRunsTheAction) {
    uitest::InterstitialStandIn ad(Engine(), &journal, 60);
    int left = 0;
    DialogContext::PushExitAffirm("GAME_HOME", [&left] { ++left; });
    Host().RunFor(0.5);
    Tap(UIType::ExitAffirmView, "Panel/BtnOk");
    EXPECT_EQ(left, 1);
    EXPECT_FALSE(DialogContext::isOpenExit);
    EXPECT_EQ(states, (std::vector<UI::MsgSubType>{UI::MsgSubType::GAME_PAUSE, UI::MsgSubType::GAME_RESUME}));
    EXPECT_EQ(flow.homes, (std::vector<std::string>{"GAME_HOME"})) << "the run state manager takes the player home";
    EXPECT_FALSE(Visible());
    Host().RunFor(0.3);
    EXPECT_EQ(journal, (Lines{"ad shown ExitAffirmView"})) << "the interstitial follows in every case";
}

}  // namespace
