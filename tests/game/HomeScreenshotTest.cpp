// The home screen, a guide page and a help page as a player sees them, drawn headless with the game's own
// pictures and written to ui-screenshots/<name>.png beside the test program; a few pixels are checked (texts
// are inked, the start label stands out on its button, the help backdrop darkens the home screen).

#include "HomeScreenFixture.h"
#include "support/FrameCapture.h"

#include "game/GameContexts.h"

#include "backend/BlockManager.h"
#include "engine/ui/Layout.h"

#include "engine/scene/SceneManager.h"

#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

namespace {

using UI::UIType;

class HomeScreenshots : public homescreentest::ScreenTest {
protected:
    HomeScreenshots() {
        Engine().SetRenderingEnabled(true);
        // The home scene brings the UI root and the background, as in the game.
        EXPECT_TRUE(engine::SceneManager::Of(Engine()).LoadScene("Home"));
        Frames(1);
    }
    void Capture(const std::string& name) {
        const std::filesystem::path path = std::filesystem::current_path() / "ui-screenshots" / (name + ".png");
        ASSERT_TRUE(frame_.Take(Engine(), path, [this] { Frames(1); })) << path;
        std::cout << "screenshot: " << path.string() << "\n";
    }
    int Brightness(int x, int y) const { return frame_.Brightness(x, y); }  // design pixels, origin top-left
    // Pixels inside the node's rectangle darker than `below` (dark ink) or, with `light`, brighter than it.
    int Count(const engine::Node& node, int threshold, bool light) const { return frame_.CountIn(node, threshold, light); }
    testsupport::FrameCapture frame_;
};

TEST_F(HomeScreenshots, Home) {
    GameData::SetBestScore(2048);
    UI::ContextManager::PushContext(std::make_shared<HomeContext>(false), true);
    Host().RunFor(0.3);
    Capture("HomeView");
    EXPECT_GT(Count(*Node(UIType::HomeView, "Center/Best/bestScoreTxt"), 150, false), 60) << "the best score is inked";
    EXPECT_GT(Count(*Node(UIType::HomeView, "Center/StartPulse/startBtn/Label"), 235, true), 60)
        << "the start label is drawn white on its button";
    EXPECT_GT(Brightness(40, 960), 120) << "the light home background is drawn";
}

TEST_F(HomeScreenshots, WithRedPacketsTheBattleButtonStandsClearOfTheBestScore) {
    BlockManager::inst().isEnable = true;
    BlockManager::inst().isLogin = true;
    GameData::SetHasFinishTutorial(true);
    GameData::SetBestScore(999999);
    UI::ContextManager::PushContext(std::make_shared<HomeContext>(false), true);
    Host().RunFor(0.3);
    Capture("HomeView_battle");
    engine::Node* battle = Node(UIType::HomeView, "btnBattle");
    ASSERT_NE(battle, nullptr);
    EXPECT_EQ(battle->Transform().localScale.x, 1.0f);
    const engine::Rect button = engine::RectLayout::ScreenRectTopLeft(*battle);
    for (const char* other : {"Center/Best", "Center/StartPulse/startBtn", "btnRedPackage"}) {
        const engine::Rect rect = engine::RectLayout::ScreenRectTopLeft(*Node(UIType::HomeView, other));
        const bool apart = button.x + button.width <= rect.x || rect.x + rect.width <= button.x ||
                           button.y + button.height <= rect.y || rect.y + rect.height <= button.y;
        EXPECT_TRUE(apart) << "the battle button overlaps " << other;
    }
    EXPECT_GT(button.x, 0.0f) << "on the screen";
    BlockManager::inst().isEnable = false;
}

TEST_F(HomeScreenshots, GuidePage) {
    UI::ContextManager::PushContext(std::make_shared<LaunchGuideContext>(), true);
    Frames(2);
    Capture("LaunchGuideView_1");
    EXPECT_GT(Count(*Node(UIType::LaunchGuideView, "Pages/Page1/Title"), 150, false), 60);
    EXPECT_GT(Count(*Node(UIType::LaunchGuideView, "Pages/Page1/Text"), 190, false), 60);
    Tap(UIType::LaunchGuideView, "Bottom/nextBtn");
    Tap(UIType::LaunchGuideView, "Bottom/nextBtn");
    Capture("LaunchGuideView_3");
    EXPECT_GT(Count(*Node(UIType::LaunchGuideView, "Bottom/startBtn/Label"), 235, true), 60);
}

TEST_F(HomeScreenshots, HelpPage) {
    UI::ContextManager::PushContext(std::make_shared<HomeContext>(false), true);
    Host().RunFor(0.3);
    Capture("HomeBeneathHelp");
    const int homeCorner = Brightness(40, 960);
    UI::ContextManager::PushContext(std::make_shared<HelpContext>(), true);
    Host().RunFor(0.6);
    Capture("HelpView_1");
    EXPECT_LT(Brightness(40, 960), homeCorner - 40) << "the backdrop darkens the home screen";
    EXPECT_GT(Count(*Node(UIType::HelpView, "Panel/Pages/Page1/Caption"), 150, false), 60);
    Tap(UIType::HelpView, "Panel/Arrows/right");
    Tap(UIType::HelpView, "Panel/Arrows/right");
    Tap(UIType::HelpView, "Panel/Arrows/right");
    Capture("HelpView_4");
}

TEST_F(HomeScreenshots, InEnglish) {
    // The English texts are longer: they must still sit inside their buttons and lines.
    LangProxy::Instance().ChangeLanguage("ENGLISH");
    GameData::SetBestScore(2048);
    UI::ContextManager::PushContext(std::make_shared<HomeContext>(false), true);
    Host().RunFor(0.3);
    Capture("HomeView_en");
    EXPECT_GT(Count(*Node(UIType::HomeView, "Center/StartPulse/startBtn/Label"), 235, true), 60);
    UI::ContextManager::PushContext(std::make_shared<HelpContext>(), true);
    Host().RunFor(0.6);
    Capture("HelpView_en");
    EXPECT_GT(Count(*Node(UIType::HelpView, "Panel/Pages/Page1/Caption"), 150, false), 60);
    Stack().Pop(UIType::HelpView, true);
    UI::ContextManager::PushContext(std::make_shared<LaunchGuideContext>(), true);
    Host().RunFor(0.6);
    Capture("LaunchGuideView_en");
    EXPECT_GT(Count(*Node(UIType::LaunchGuideView, "Pages/Page1/Text"), 190, false), 60);
}

}  // namespace
