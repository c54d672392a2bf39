// The first-launch guide as a new player meets it: three picture pages turned with next, right and left, the
// buttons that fit each page, and skip or start leaving for the first game at once.

#include "HomeScreenFixture.h"

#include "game/GameContexts.h"
#include "game/LaunchGuideView.h"

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

using UI::UIType;

class GuidePagesTest : public homescreentest::ScreenTest {
protected:
    void OpenGuide() {
        UI::ContextManager::PushContext(std::make_shared<LaunchGuideContext>(), true);
        Frames(2);
        ASSERT_NE(View(UIType::LaunchGuideView), nullptr);
    }
    LaunchGuideView& Guide() { return *View(UIType::LaunchGuideView)->GetComponent<LaunchGuideView>(); }
    // The guide's buttons and pages a player can see, in a fixed order.
    std::vector<std::string> Shown() {
        std::vector<std::string> shown;
        for (const char* path : {"Bottom/nextBtn", "passBtn", "Bottom/startBtn", "Bottom/left", "Bottom/right",
                                 "Pages/Page1", "Pages/Page2", "Pages/Page3"})
            if (Visible(UIType::LaunchGuideView, path)) shown.push_back(path);
        return shown;
    }
};

TEST_F(GuidePagesTest, EachPageShowsTheButtonsThatFitIt) {
    OpenGuide();
    ASSERT_EQ(Guide().pages.size(), 3u);
    struct Step {
        const char* tap;  // tapped before looking; nullptr: as opened
        int page;
        std::vector<std::string> shown;
    };
    const Step steps[] = {
        {nullptr, 0, {"Bottom/nextBtn", "passBtn", "Bottom/right", "Pages/Page1"}},
        {"Bottom/nextBtn", 1, {"Bottom/nextBtn", "passBtn", "Bottom/left", "Bottom/right", "Pages/Page2"}},
        {"Bottom/right", 2, {"Bottom/startBtn", "Bottom/left", "Pages/Page3"}},
        {"Bottom/left", 1, {"Bottom/nextBtn", "passBtn", "Bottom/left", "Bottom/right", "Pages/Page2"}},
        {"Bottom/left", 0, {"Bottom/nextBtn", "passBtn", "Bottom/right", "Pages/Page1"}},
    };
    for (const Step& step : steps) {
        if (step.tap) Tap(UIType::LaunchGuideView, step.tap);
        EXPECT_EQ(Guide().curPage, step.page) << (step.tap ? step.tap : "opened");
        EXPECT_EQ(Shown(), step.shown) << "page " << step.page;
    }
    // The ends hold even when called straight (a bound key, a script).
    Guide().OnLeftClick();
    EXPECT_EQ(Guide().curPage, 0);
    for (int i = 0; i < 5; ++i) Guide().OnNextClick();
    EXPECT_EQ(Guide().curPage, 2);

    // Coming back to the guide starts again on its first page.
    Stack().Pop(UIType::LaunchGuideView, true);
    OpenGuide();
    EXPECT_EQ(Guide().curPage, 0);
    EXPECT_EQ(Shown(), steps[0].shown);
    EXPECT_TRUE(GameStarts().empty()) << "turning pages never starts a game";
}

// One case per program state: the game scene a case starts must not reach the next one.
struct LeaveCase {
    const char* name;
    int nexts;  // pages turned first
    const char* button;
};
void PrintTo(const LeaveCase& c, std::ostream* out) { *out << c.name; }
class GuideLeaveTest : public GuidePagesTest, public testing::WithParamInterface<LeaveCase> {};

TEST_P(GuideLeaveTest, SkipOrStartLeavesForTheFirstGameAtOnce) {
    const LeaveCase& c = GetParam();
    OpenGuide();
    for (int i = 0; i < c.nexts; ++i) Tap(UIType::LaunchGuideView, "Bottom/nextBtn");
    Tap(UIType::LaunchGuideView, c.button);
    EXPECT_EQ(GameStarts(), std::vector<std::string>{"Launch"});
    EXPECT_FALSE(OnStack(UIType::LaunchGuideView));
    EXPECT_FALSE(View(UIType::LaunchGuideView)->ActiveSelf());
}

INSTANTIATE_TEST_SUITE_P(Buttons, GuideLeaveTest,
                         testing::Values(LeaveCase{"SkipOnTheFirstPage", 0, "passBtn"},
                                         LeaveCase{"StartOnTheLastPage", 2, "Bottom/startBtn"}),
                         [](const testing::TestParamInfo<LeaveCase>& info) { return std::string(info.param.name); });

}  // namespace
