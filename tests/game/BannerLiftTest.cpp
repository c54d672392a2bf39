// The home and game screens with the real ad stack and the native-ad overlay: while a banner shows below a screen,
// its safe area ends at the banner's top edge and the content in it stands clear of the banner; the moment the
// banner hides, the safe area reaches the bottom of the screen again.
#include "GameScreenTable.h"

#include "ads/AdTool.h"
#include "engine/ui/Layout.h"
#include "game/GameContexts.h"
#include "game/HomeScreenComponents.h"
#include "ui/BaseView.h"
#include "ui/ContextManager.h"

#include <gtest/gtest.h>

namespace {

using UI::UIType;

struct LiftCase {
    const UIType* view;
    const char* content;  // a node in the view's safe area
    float drop;           // how far it falls when the banner hides, in banner heights
};

float BottomOf(engine::Node& node) {
    const engine::Rect rect = engine::RectLayout::ScreenRectTopLeft(node);
    return rect.y + rect.height;
}

TEST(BannerLift, TheScreensStandAboveAShownBannerAndDropAtOnceWhenItHides) {
    gametest::GameScreenTable table({.ads = true});
    ASSERT_TRUE(table.IsOpen());
    RegisterHomeScreenComponents();
    // The game's tip line sits on the safe area's bottom edge and rises by the whole banner; the home screen's
    // middle rises by half, its top bar not at all.
    for (const LiftCase& c : {LiftCase{&UIType::GameView, "SafeArea/TipPanel", 1.0f},
                              LiftCase{&UIType::HomeView, "SafeArea/Center/Tagline", 0.5f},
                              LiftCase{&UIType::HomeView, "SafeArea/Top/settingBtn", 0.0f}}) {
        const std::string name = std::string(c.view->Name) + " " + c.content;
        if (!table.View(*c.view)) UI::ContextManager::PushContext(std::make_shared<HomeContext>(), true);
        table.RunFor(1.5);  // the slot retries once a second until the banner is up
        ASSERT_TRUE(AdTool::inst().isBannerShow) << name;
        engine::Node* banner = table.GetEngine().Find("AdStandIns/AdBanner");
        ASSERT_TRUE(banner && banner->ActiveInHierarchy()) << name;
        const engine::Rect drawn = engine::RectLayout::ScreenRectTopLeft(*banner);
        const float screenBottom = engine::RectLayout::ScreenSize(*banner).y;
        ASSERT_GT(drawn.height, 0) << name;
        ASSERT_NEAR(drawn.y + drawn.height, screenBottom, 0.5) << name << ": the banner is at the bottom";

        engine::Node* safeArea = table.Find(*c.view, "SafeArea");
        engine::Node* content = table.Find(*c.view, c.content);
        ASSERT_TRUE(safeArea && content) << name;
        EXPECT_NEAR(BottomOf(*safeArea), drawn.y, 0.5) << name << ": lifted by the banner's height";
        EXPECT_LE(BottomOf(*content), drawn.y + 0.5f) << name << ": clear of the banner";
        const float lifted = BottomOf(*content);

        table.View(*c.view)->GetComponent<UI::BaseView>()->HideNative(NativeAdType::Banner, false);
        EXPECT_NEAR(BottomOf(*safeArea), screenBottom, 0.5) << name << ": dropped at once";
        EXPECT_NEAR(BottomOf(*content) - lifted, c.drop * drawn.height, 0.5) << name;
        table.View(*c.view)->GetComponent<UI::BaseView>()->ShowNaitve(NativeAdType::Banner);
    }
}

}  // namespace
