/*
 * Drives the context stack through ContextManager's pushes and the stack's own pops, over probe
 * views that write their lifecycle calls into a journal. A push or pop changes the stack first of
 * all, and the tests then compare three traces of it: the journal, the stack's contents and the
 * reported page events. TakeJournal hands over the lines and empties the journal, so a call to it
 * between two steps limits the next comparison to what follows. The last tests listen on two event
 * buses for the cut-out notice sent when a view comes back to the top, and some of them need host
 * time to pass before it arrives.
 */
#include "ViewTestSupport.h"

#include "ui/GameLayers.h"
#include "ui/DialogContext.h"
#include "bus/EventManager.h"
#include "bus/HUIEventManager.h"
#include "ui/TipContext.h"

#include <memory>
#include <string>
#include <vector>

namespace {

using UI::UIType;
using uitest::Make;
using Lines = std::vector<std::string>;

class ContextStack : public uitest::ViewTest {
protected:
    // A push can only show a view whose template was written beforehand, so the entries used
    // throughout get a probe here. TimesUpView, DownloadView and HelpView are left out on purpose
    // of the tests below: two stand for broken templates and one for an entry that is never
    // pushed. Adding them here would change what those tests show.
    ContextStack() {
        for (const UIType* entry : {&UIType::HomeView, &UIType::GameView, &UIType::PauseView, &UIType::SettingView,
                                    &UIType::TipView, &UIType::DialogView, &UIType::SceneLoadingView})
            WriteProbe(*entry);
    }
    // Gives -1 while the entry has no view object, so that a failed push shows up as a wrong layer
    // and not as a null dereference.
    int Layer(const UIType& entry) { return View(entry) ? View(entry)->Layer() : -1; }
};

// The second argument of PushContext decides whether the view on top is paused. GameView is pushed
// with true, so HomeView gets OnPause before GameView's OnInit; TipView is pushed with false, so
// GameView gets no call at all.
TEST_F(ContextStack, PushPausesTheTopAndEntersTheNewView) {
    UI::ContextManager::PushContext(Make<UIType::HomeView>(), true);
    UI::ContextManager::PushContext(Make<UIType::GameView>(), true);
    UI::ContextManager::PushContext(Make<UIType::TipView>(), false);  // the screen beneath keeps running
    EXPECT_EQ(TakeJournal(), (Lines{"HomeView.OnInit", "HomeView.OnEnter", "HomeView.OnPause", "GameView.OnInit",
                                    "GameView.OnEnter", "TipView.OnInit", "TipView.OnEnter"}));
    EXPECT_EQ(Stack().GetCount(), 3);
    // An assertion, since the next line dereferences the result.
    ASSERT_NE(Stack().PeekOrNull(), nullptr);
    EXPECT_TRUE(Stack().PeekOrNull()->ViewType == UIType::TipView);
    // Pointers are compared here: the view must hold the very context object that lies on the
    // stack, not an equal one.
    auto* tipView = View(UIType::TipView)->GetComponent<UI::BaseView>();
    EXPECT_EQ(tipView->mContext, Stack().PeekOrNull());
}

// When the context on top has the same class as the pushed one, the pushed one is dropped with its
// texts and callbacks. The stack stays at Home and first, and the open view gets one more OnEnter
// while still bound to first. Page_Show nevertheless counts three: Home, first and second. Callers
// cannot rely on a second dialog's callbacks being reachable.
TEST_F(ContextStack, ASameClassPushReentersTheOpenDialogWithItsOldContext) {
    int firstOk = 0;
    int secondOk = 0;
    auto first = std::make_shared<UI::DialogContext>("T1", "C1", [&] { ++firstOk; }, nullptr, false);
    auto second = std::make_shared<UI::DialogContext>("T2", "C2", [&] { ++secondOk; }, nullptr, false);
    UI::ContextManager::PushContext(Make<UIType::HomeView>(), true);
    UI::ContextManager::PushContext(first, true);
    TakeJournal();
    UI::ContextManager::PushContext(second, true);
    EXPECT_EQ(TakeJournal(), (Lines{"DialogView.OnEnter"})) << "no pause, no second view";
    EXPECT_EQ(Stack().GetCount(), 2);
    EXPECT_EQ(Stack().PeekOrNull(), first);
    EXPECT_EQ(View(UIType::DialogView)->GetComponent<UI::BaseView>()->mContext, first);
    EXPECT_EQ(Events("Page_Show").size(), 3u) << "the page is reported shown anyway";
}

// What makes a push a repeat is the context's class, not its entry. OtherHome names the same
// HomeView entry as home but is another class, so both are stacked. Lookup and pop by entry then
// take the lowest match: home goes although other lies above it, and GetPopPreContext returns the
// context just removed.
TEST_F(ContextStack, ADifferentClassOnTheSameEntryIsPushedAndTheBottomMostPops) {
    class OtherHome : public UI::BaseContext {
    public:
        OtherHome() : BaseContext(UIType::HomeView) {}
    };
    auto home = Make<UIType::HomeView>();
    auto other = std::make_shared<OtherHome>();
    UI::ContextManager::PushContext(home, true);
    UI::ContextManager::PushContext(other, true);
    EXPECT_EQ(Stack().GetCount(), 2);
    EXPECT_EQ(Stack().GetUIType(UIType::HomeView), home);
    Stack().Pop(UIType::HomeView, true);
    EXPECT_EQ(Stack().GetCount(), 1);
    EXPECT_EQ(Stack().PeekOrNull(), other);
    EXPECT_EQ(Stack().GetPopPreContext(), home);
}

// With Home, Setting and Pause stacked, removing Setting leaves the top unchanged, yet PauseView
// still gets OnResume because the pop asked for it. The resume goes to whatever is on top after
// the removal, whether or not it was covered before.
TEST_F(ContextStack, PoppingAMiddleContextExitsItAndResumesTheTop) {
    auto setting = Make<UIType::SettingView>();
    UI::ContextManager::PushContext(Make<UIType::HomeView>(), true);
    UI::ContextManager::PushContext(setting, true);
    UI::ContextManager::PushContext(Make<UIType::PauseView>(), true);
    TakeJournal();
    Stack().Pop(UIType::SettingView, true);
    EXPECT_EQ(TakeJournal(), (Lines{"SettingView.OnExit", "PauseView.OnResume"}));
    EXPECT_EQ(Stack().EntryNames(), (Lines{"HomeView", "PauseView"}));
    EXPECT_EQ(Stack().GetPopPreContext(), setting);

    // HomeView is now the top, but with false it gets no OnResume; only the exit is journalled.
    Stack().Pop(UIType::PauseView, false);  // without resume
    EXPECT_EQ(TakeJournal(), (Lines{"PauseView.OnExit"}));
}

// Covering is expressed by layer: a covered view moves to OutUI, which the UI camera leaves out,
// and returns to ForwardUI once the full-screen view above it is popped. A dialog leaves the view
// beneath on ForwardUI, so both are drawn.
TEST_F(ContextStack, AFullScreenViewOnTopHidesTheViewsBeneathADialogDoesNot) {
    UI::ContextManager::PushContext(Make<UIType::HomeView>(), true);
    UI::ContextManager::PushContext(Make<UIType::PauseView>(), true);  // a dialog
    EXPECT_EQ(Layer(UIType::HomeView), UI::GameLayers::ForwardUI);
    EXPECT_EQ(Layer(UIType::PauseView), UI::GameLayers::ForwardUI);
    // The dialog goes first, so that GameView lies directly on HomeView and the layer change can
    // be put down to it alone.
    Stack().Pop(UIType::PauseView, true);

    UI::ContextManager::PushContext(Make<UIType::GameView>(), true);  // a full-screen view
    EXPECT_EQ(Layer(UIType::HomeView), UI::GameLayers::OutUI);
    EXPECT_EQ(Layer(UIType::GameView), UI::GameLayers::ForwardUI);
    EXPECT_FALSE(camera_->DrawsLayer(Layer(UIType::HomeView))) << "the UI camera must not draw the covered view";

    Stack().Pop(UIType::GameView, true);
    EXPECT_EQ(Layer(UIType::HomeView), UI::GameLayers::ForwardUI);
}

// PopAll takes the entries to spare. SceneLoadingView is not on the stack in the first half, so
// everything goes, one pop at a time from the top: Tip exits, Setting resumes, Setting exits, Home
// resumes, Home exits. A view may therefore get OnResume just before its own OnExit, and the last
// one has nothing below it to resume.
TEST_F(ContextStack, PopAllUnwindsFromTheTopResumingEachViewBelow) {
    UI::ContextManager::PushContext(Make<UIType::HomeView>(), true);
    UI::ContextManager::PushContext(Make<UIType::SettingView>(), true);
    UI::ContextManager::PushTip("LB_GAME_TIP", 2.0f);
    TakeJournal();
    Stack().PopAll({&UIType::SceneLoadingView});
    EXPECT_EQ(TakeJournal(), (Lines{"TipView.OnExit", "SettingView.OnResume", "SettingView.OnExit",
                                    "HomeView.OnResume", "HomeView.OnExit"}));
    EXPECT_EQ(Stack().GetCount(), 0);

    // The ignored entry stays.
    UI::ContextManager::PushContext(Make<UIType::SceneLoadingView>(), true);
    // HomeView lies above the spared entry, so it is popped while SceneLoadingView keeps its
    // place.
    UI::ContextManager::PushContext(Make<UIType::HomeView>(), true);
    Stack().PopAll({&UIType::SceneLoadingView});
    EXPECT_EQ(Stack().EntryNames(), (Lines{"SceneLoadingView"}));
}

// With a class as template argument, PeekOrNull passes over contexts of that class from the top
// down: below the toast it finds GameView's context. IsTargetContext compares the class of the top
// context, not its contents, which is why a throwaway TipContext with another text and duration
// matches.
TEST_F(ContextStack, PeekOrNullSkipsContextsOfAClass) {
    UI::ContextManager::PushContext(Make<UIType::GameView>(), true);
    UI::ContextManager::PushTip("LB_GAME_TIP", 2.0f);
    auto game = Stack().GetUIType(UIType::GameView);
    EXPECT_EQ(Stack().PeekOrNull<UI::TipContext>(), game);
    EXPECT_TRUE(Stack().IsTargetContext(UI::TipContext("x", 1.0f)));
    EXPECT_FALSE(Stack().IsTargetContext(UI::DialogContext("", "", nullptr, nullptr, false)));

    // Only the toast is left, so skipping its class yields null while the plain peek still finds
    // it.
    Stack().Pop(UIType::GameView, true);
    ASSERT_EQ(Stack().GetCount(), 1);
    EXPECT_EQ(Stack().PeekOrNull<UI::TipContext>(), nullptr);
    EXPECT_NE(Stack().PeekOrNull(), nullptr);
}

// The context is stacked whether or not its view can be made, so the count grows to 1 and then 2
// while errors are logged. A stack entry is thus no proof of a usable view, and code that looks
// one up has to allow for null or for a node without a BaseView.
TEST_F(ContextStack, AMissingTemplateOrViewLeavesTheContextOnTheStack) {
    engine::LogCapture log;
    UI::ContextManager::PushContext(Make<UIType::TimesUpView>(), true);  // no template at all
    EXPECT_GE(log.Count(engine::LogLevel::Error, "Load ui asset object failure:View/Dialogs/TimesUpView"), 1u);
    EXPECT_EQ(Stack().GetCount(), 1);

    WriteTemplate("View/Dialogs/DownloadView", {{"name", "DownloadView"}});  // a template without a view
    UI::ContextManager::PushContext(Make<UIType::DownloadView>(), true);
    EXPECT_EQ(log.Count(engine::LogLevel::Error,
                        "prefab 未挂载BaseView脚本 path : View/Dialogs/DownloadView name : DownloadView"),
              1u);
    EXPECT_EQ(Stack().GetCount(), 2);
    EXPECT_NE(View(UIType::DownloadView), nullptr) << "the view object is made all the same";
}

// Page_Close is sent for the entry asked for, even if nothing of it is stacked: the three pops
// report Home, Help and Home. The first leaves no journal line because there is no view to resume.
TEST_F(ContextStack, EveryPushAndPopIsReportedEvenWhenNothingCloses) {
    Stack().Pop(UIType::HomeView, true);  // an empty stack: only the report
    UI::ContextManager::PushContext(Make<UIType::HomeView>(), true);
    Stack().Pop(UIType::HelpView, true);  // nothing of that entry
    Stack().Pop(UIType::HomeView, true);
    const auto shown = Events("Page_Show");
    const auto closed = Events("Page_Close");
    // Sizes are asserted before the elements are indexed.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].params, (std::map<std::string, std::string>{{"Page", "HomeView"}}));
    ASSERT_EQ(closed.size(), 3u);
    EXPECT_EQ(closed[1].params, (std::map<std::string, std::string>{{"Page", "HelpView"}}));
    EXPECT_EQ(TakeJournal(), (Lines{"HomeView.OnInit", "HomeView.OnEnter", "HomeView.OnResume", "HomeView.OnExit"}))
        << "a pop of an entry not on the stack still resumes the top";
}

// The journal reads like a pop of TipView with resume followed by a push without pause. On the
// first toast nothing closes, yet GameView is resumed. On the second the old toast exits first,
// and there is no OnInit since its view object is used again. The stack never holds two toasts
// here.
TEST_F(ContextStack, ToastsReplaceEachOtherAndResumeTheScreenFirst) {
    UI::ContextManager::PushContext(Make<UIType::GameView>(), true);
    TakeJournal();
    UI::ContextManager::PushTip("first", 2.0f);
    EXPECT_EQ(TakeJournal(), (Lines{"GameView.OnResume", "TipView.OnInit", "TipView.OnEnter"}));
    UI::ContextManager::PushTip("second", 2.0f);
    EXPECT_EQ(TakeJournal(), (Lines{"TipView.OnExit", "GameView.OnResume", "TipView.OnEnter"}));
    ASSERT_EQ(Stack().GetCount(), 2);
    // The cast gives null if the top is not a toast, hence the assertion before its fields are
    // read.
    auto tip = std::dynamic_pointer_cast<UI::TipContext>(Stack().PeekOrNull());
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->content, "second");
    EXPECT_EQ(tip->duraction, 2.0f);
}

// The reason goes into the recorded text and not onto the toast: "timeout" is recorded as
// "网络异常:timeout" while the toast shows "网络异常". An empty reason adds no colon. The second toast
// replaces the first, so the stack holds one context for two records.
TEST_F(ContextStack, TheNetworkErrorToastNamesTheFailure) {
    // The record is reached through static calls and may hold earlier tips, so it is emptied to
    // make the exact list below valid.
    UI::ContextManager::ClearRecordedTips();
    UI::ContextManager::HintNetError("timeout");
    UI::ContextManager::HintNetError("");
    auto tip = std::dynamic_pointer_cast<UI::TipContext>(Stack().PeekOrNull());
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->content, "网络异常");
    EXPECT_EQ(tip->duraction, 2.0f);
    EXPECT_EQ(Stack().GetCount(), 1);
    EXPECT_EQ(UI::ContextManager::RecordedTips(), (Lines{"网络异常:timeout", "网络异常"}));

    // A sink takes them instead of the toast view.
    std::vector<std::string> sunk;
    // The sink refers to the local vector, so it has to be removed before this test returns. It
    // receives the text with the reason attached.
    UI::ContextManager::SetTipSink([&](const std::string& text, float) { sunk.push_back(text); });
    UI::ContextManager::HintNetError("503");
    UI::ContextManager::SetTipSink(nullptr);
    EXPECT_EQ(sunk, (Lines{"网络异常:503"}));
    EXPECT_EQ(std::dynamic_pointer_cast<UI::TipContext>(Stack().PeekOrNull())->content, "网络异常");
}

// Counts the cut-out notices on both buses, taking only events whose cutoutConfig_param1 is true;
// others arrive but add nothing.
class CutoutNotice : public ContextStack {
protected:
    CutoutNotice() {
        UI::EventManager::Instance().AddUIEventListener(UI::EventID::UI_UPDATE_CUTOUT, mainHandler_);
        UI::HUIEventManager::Instance().AddUIEventListener(UI::enUIEventID::UI_UPDATE_CUTOUT, secondHandler_);
    }
    // Both buses are reached through Instance() and hold handlers that capture this fixture, so
    // they are unregistered before its members go away.
    ~CutoutNotice() override {
        UI::EventManager::Instance().RemoveUIEventListener(UI::EventID::UI_UPDATE_CUTOUT, mainHandler_);
        UI::HUIEventManager::Instance().RemoveUIEventListener(UI::enUIEventID::UI_UPDATE_CUTOUT, secondHandler_);
    }
    int mainBus = 0;
    int secondBus = 0;

private:
    UI::UIEventHandler mainHandler_{[this](const UI::UIEvent& e) { mainBus += e.m_eventParams.cutoutConfig_param1 ? 1 : 0; }};
    UI::HUIEventHandler secondHandler_{
        [this](const UI::HUIEvent& e) { secondBus += e.m_eventParams.cutoutConfig_param1 ? 1 : 0; }};
};

// HomeView's probe has no animation, so the notice arrives during Pop itself, with no frame run in
// between. secondBus is not reset after the pushes, so a count of 1 also shows that they sent
// nothing there.
TEST_F(CutoutNotice, APlainViewComingBackAnnouncesAtOnceOnTheSecondBus) {
    UI::ContextManager::PushContext(Make<UIType::HomeView>(), true);
    UI::ContextManager::PushContext(Make<UIType::PauseView>(), true);
    mainBus = 0;
    Stack().Pop(UIType::PauseView, true);
    EXPECT_EQ(secondBus, 1);
    EXPECT_EQ(mainBus, 0);
}

TEST_F(CutoutNotice, AnAnimatedViewComingBackAnnouncesAfterItsExitLengthOnTheMainBus) {
    // Replaces the fixture's plain probe, and must come before the first push of HomeView. The
    // exit length is 0.5 seconds, which becomes the delay of the notice.
    WriteTemplate("View/HomeView", uitest::AnimatedTemplate("HomeView", 0.0f, 0.5f));
    UI::ContextManager::PushContext(Make<UIType::HomeView>(), true);
    UI::ContextManager::PushContext(Make<UIType::PauseView>(), true);
    UI::ContextManager::PushContext(Make<UIType::SettingView>(), true);
    mainBus = 0;
    Stack().Pop(UIType::SettingView, true);  // Pause comes back: a plain view
    Stack().Pop(UIType::PauseView, true);    // Home comes back: animated
    EXPECT_EQ(secondBus, 1);
    EXPECT_EQ(mainBus, 0);
    // 0.4 seconds is short of the 0.5 second exit length; the next 0.2 take the clock to 0.6 and
    // past it.
    Host().RunFor(0.4);
    EXPECT_EQ(mainBus, 0);
    Host().RunFor(0.2);
    EXPECT_EQ(mainBus, 1);
}

// Each return of an animated view starts a timer of its own. HomeView comes back at 0 and is
// resumed again at 0.25, so the notices are due at 0.5 and 0.75. The checks fall at 0.55, with one
// received, and at 0.85, with both. A single shared timer would lose the first.
TEST_F(CutoutNotice, ALaterPopDoesNotCancelTheEarlierNotice) {
    WriteTemplate("View/HomeView", uitest::AnimatedTemplate("HomeView", 0.0f, 0.5f));
    UI::ContextManager::PushContext(Make<UIType::HomeView>(), true);
    UI::ContextManager::PushContext(Make<UIType::PauseView>(), true);
    UI::ContextManager::PushContext(Make<UIType::SettingView>(), true);
    mainBus = 0;
    Stack().Pop(UIType::PauseView, true);   // the top (Setting) is a plain view
    Stack().Pop(UIType::HelpView, true);    // nothing closes; Setting again
    Stack().Pop(UIType::SettingView, true); // Home, animated
    Host().RunFor(0.25);
    Stack().Pop(UIType::HelpView, true);    // Home again: a second timer
    Host().RunFor(0.3);
    EXPECT_EQ(mainBus, 1);
    Host().RunFor(0.3);
    EXPECT_EQ(mainBus, 2) << "both notices arrive";
}

}  // namespace
