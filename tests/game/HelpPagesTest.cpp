// The help pages as a player turns them: five pages (the fifth the magnet's), a dot and a page each, arrows that
// grey out at the ends and never leave the pages, the game paused while the dialog is open and resumed when it
// has closed.

#include "HomeScreenFixture.h"

#include "../core/BusRecorder.h"

#include "game/GameContexts.h"
#include "game/HelpView.h"

#include "engine/ui/Image.h"
#include "engine/ui/Toggle.h"
#include "media/ButtonSwitch.h"
#include "bus/MsgType.h"

#include <any>
#include <memory>
#include <string>
#include <vector>

namespace {

using UI::UIType;

class HelpPagesTest : public homescreentest::ScreenTest {
protected:
    void OpenHelp() {
        UI::ContextManager::PushContext(std::make_shared<HelpContext>(), true);
        Host().RunFor(0.5);  // past the enter animation
        ASSERT_NE(View(UIType::HelpView), nullptr);
    }
    HelpView& Help() { return *View(UIType::HelpView)->GetComponent<HelpView>(); }

    // What the player sees of one arrow: "on" (orange, answers taps) or "off" (grey, does not).
    std::string Arrow(const char* name) {
        const std::string base = std::string("Panel/Arrows/") + name;
        const bool on = Visible(UIType::HelpView, base + "/On");
        const bool off = Visible(UIType::HelpView, base + "/Off");
        const bool answers = Node(UIType::HelpView, base)->GetComponent<engine::Button>()->IsInteractable();
        if (on && !off && answers) return "on";
        if (off && !on && !answers) return "off";
        return "mixed";
    }
    // The one page and the one dot shown, as "page/dot" (1-based); "none" or "many" otherwise.
    std::string Shown() {
        std::vector<int> pages, dots;
        for (int k = 1; k <= 5; ++k) {
            if (Visible(UIType::HelpView, "Panel/Pages/Page" + std::to_string(k))) pages.push_back(k);
            const std::string dot = "Panel/Arrows/Dots/Toggle" + std::to_string(k);
            if (Node(UIType::HelpView, dot)->GetComponent<engine::Toggle>()->IsOn()) dots.push_back(k);
            if (Node(UIType::HelpView, dot + "/On")->GetComponent<engine::Image>()->IsActiveAndEnabled())
                dots.push_back(10 * k);  // its lit look
        }
        if (pages.size() != 1 || dots.size() != 2 || dots[1] != 10 * dots[0]) return "mixed";
        return std::to_string(pages[0]) + "/" + std::to_string(dots[0]);
    }
};

TEST_F(HelpPagesTest, ArrowsTurnThePagesAndGreyOutAtTheEnds) {
    OpenHelp();
    ASSERT_EQ(Help().toggles.size(), 5u);
    ASSERT_EQ(Help().targets.size(), 5u);
    std::vector<int> switched;
    Help().OnSwitchPage.Subscribe([&switched](int page) { switched.push_back(page); });
    struct Step {
        const char* tap;  // nullptr: as opened
        int index;
        const char* shown;
        const char* left;
        const char* right;
    };
    const Step steps[] = {
        {nullptr, 0, "1/1", "off", "on"},
        {"left", 0, "1/1", "off", "on"},  // nothing before the first page
        {"right", 1, "2/2", "on", "on"},
        {"right", 2, "3/3", "on", "on"},
        {"right", 3, "4/4", "on", "on"},
        {"right", 4, "5/5", "on", "off"},  // the magnet's page
        {"right", 4, "5/5", "on", "off"},  // nothing after the last
        {"left", 3, "4/4", "on", "on"},
    };
    for (const Step& step : steps) {
        const std::string what = step.tap ? std::string("tap ") + step.tap : std::string("opened");
        if (step.tap) Tap(UIType::HelpView, std::string("Panel/Arrows/") + step.tap);
        EXPECT_EQ(Help().curIndex, step.index) << what;
        EXPECT_EQ(Shown(), step.shown) << what;
        EXPECT_EQ(Arrow("left"), step.left) << what;
        EXPECT_EQ(Arrow("right"), step.right) << what;
    }
    EXPECT_EQ(switched, (std::vector<int>{1, 2, 3, 4, 3})) << "one switch event per page turned";
    // Called straight, the arrows' actions keep inside the pages too.
    Help().SwitchPage(0);
    Help().OnLeftClick();
    Help().SwitchPage(-1);
    Help().SwitchPage(5);
    EXPECT_EQ(Help().curIndex, 0);
    EXPECT_EQ(Shown(), "1/1");
}

TEST_F(HelpPagesTest, TheGameWaitsWhileTheHelpIsOpen) {
    puzzletest::BusRecorder playState(UI::MsgType::GAME_PLAY_STATE);
    auto states = [&playState] {
        std::vector<UI::MsgSubType> got;
        for (const std::any& payload : playState.Payloads()) got.push_back(std::any_cast<UI::MsgSubType>(payload));
        return got;
    };
    OpenHelp();
    Tap(UIType::HelpView, "Panel/Arrows/right");
    EXPECT_EQ(states(), std::vector<UI::MsgSubType>{UI::MsgSubType::GAME_PAUSE});
    Tap(UIType::HelpView, "Panel/closeBtn");
    EXPECT_FALSE(OnStack(UIType::HelpView));
    Host().RunFor(0.5);  // the exit animation
    EXPECT_EQ(states(), (std::vector<UI::MsgSubType>{UI::MsgSubType::GAME_PAUSE, UI::MsgSubType::GAME_RESUME}));
    EXPECT_FALSE(View(UIType::HelpView)->ActiveSelf());
    // Opened again, it starts on its first page.
    OpenHelp();
    EXPECT_EQ(Help().curIndex, 0);
    EXPECT_EQ(Shown(), "1/1");
}

}  // namespace
