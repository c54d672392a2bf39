/*
 * Checks how the layout gives way to a screen cut-out. Each test sets a screen size, builds a
 * small node tree with the component under test, lets it wake or start, and reads the resulting
 * rectangle, viewport or scaler setting. The screen has to be set first, because the components
 * take its size when they are enabled or started, not when it changes. Most expectations are in
 * canvas units on a 1080 by 1920 panel, whatever the pixel size of the screen.
 */
#include "UiTestSupport.h"

#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Layout.h"
#include "ui/CutoutSafeArea.h"
#include "ui/CutoutTitleAdapter.h"
#include "ui/RectOffsets.h"
#include "ui/ScreenCutout.h"
#include "ui/ScreenCutoutCamera.h"
#include "ui/UIAdaptive.h"

#include <optional>
#include <string>

namespace {

using UI::ScreenCutout;

class Cutout : public uitest::HeadlessTest {
protected:
    // A view-sized panel (1080 × 1920 at the top level) with a stretched rectangle inside it.
    engine::Node* StretchedChild(const std::string& name) {
        // The child is returned asleep: the caller adds and configures components, then activates
        // it. Destroying its parent removes both nodes.
        engine::Node* panel = Engine().CreateNode("Panel");
        panel->Transform().sizeDelta = {1080.0f, 1920.0f};
        engine::Node* child = panel->CreateChild(name);
        child->SetActive(false);  // components are added first, then it wakes
        engine::RectTransform& t = child->Transform();
        // With anchors on opposite corners and no extra size, the child fills the panel exactly,
        // so any inset measured later was put there by the component.
        t.anchorMin = {0.0f, 0.0f};
        t.anchorMax = {1.0f, 1.0f};
        t.sizeDelta = {0.0f, 0.0f};
        return child;
    }
    // Bottom and top insets of a stretched rectangle, in canvas units.
    static float BottomInset(const engine::Node& node) { return UI::OffsetMin(node.Transform()).y; }
    // The upper offset is negative when the edge lies inside the parent, so -90 reads as an inset
    // of 90.
    static float TopInset(const engine::Node& node) { return -UI::OffsetMax(node.Transform()).y; }
};

// Two independent routes lead to true: an exact match of both sides with a known size, or a safe
// area shorter than the screen, as with 2250 of 2340. Without that report a 1080 by 2340 screen
// counts as whole.
TEST_F(Cutout, ScreenIsCutOutByKnownSizeOrByAShorterSafeArea) {
    struct Case {
        float width, height;
        std::optional<engine::Rect> safeArea;  // none: the platform reports the whole screen
        bool cutout;
    };
    const Case cases[] = {
        {1125, 2436, std::nullopt, true},  // known notch sizes, even with a full-height safe area
        {828, 1792, std::nullopt, true},
        {1242, 2688, engine::Rect{0, 0, 1242, 2688}, true},
        {1080, 1920, std::nullopt, false},
        {1080, 2340, std::nullopt, false},
        {1080, 2340, engine::Rect{0, 0, 1080, 2250}, true},  // the platform reports the notch
        {1125, 2000, std::nullopt, false},                    // one matching side is not enough
    };
    for (const auto& c : cases) {
        SetScreen(c.width, c.height);
        // Set in every round, also when empty, so that no case inherits the previous one's safe
        // area.
        ScreenCutout::SetSafeArea(c.safeArea);
        EXPECT_EQ(ScreenCutout::IsCutoutScreen(), c.cutout) << c.width << " x " << c.height;
    }
    // Read after the last case, which is not a cut-out screen: the two heights do not depend on
    // the current screen.
    EXPECT_EQ(ScreenCutout::GetTopHeight(), 90.0f);
    EXPECT_EQ(ScreenCutout::GetBottomHeight(), 102.0f);
}

// The bottom margin is the sum of the cut-out's 102 and the banner's height, if banners are
// accepted: 102 + 150 = 252. The top margin is 90 or 0 and a banner never moves it in these cases.
TEST_F(Cutout, SafeAreaInsetsForTheNotchAndANativeBanner) {
    struct Case {
        const char* what;
        float width, height;
        bool acceptsBanner;
        float top, bottomWithBanner, bottomAfterBanner;
    };
    const Case cases[] = {
        {"no cut-out", 1080, 1920, true, 0, 150, 0},
        {"cut-out", 1125, 2436, true, 90, 252, 102},
        {"no cut-out, banners ignored", 1080, 1920, false, 0, 0, 0},
        {"cut-out, banners ignored", 1125, 2436, false, 90, 102, 102},
    };
    for (const auto& c : cases) {
        SetScreen(c.width, c.height);
        engine::Node* node = StretchedChild("SafeArea");
        auto* safeArea = node->AddComponent<UI::CutoutSafeArea>();
        // Set while the node still sleeps, so the first margins are computed with it in place.
        safeArea->isDisposeBannerOffice = c.acceptsBanner;
        // The capture starts before activation, because the safe-area line is logged as the
        // component is enabled.
        engine::LogCapture log;
        node->SetActive(true);  // enabling applies the margins
        EXPECT_EQ(log.Count(engine::LogLevel::Info, "Screen.safeArea (x:0.00, y:0.00, width:"), 1u) << c.what;
        EXPECT_FLOAT_EQ(TopInset(*node), c.top) << c.what;

        safeArea->SetOfficeBottom(150.0f);  // a native banner shows
        EXPECT_FLOAT_EQ(BottomInset(*node), c.bottomWithBanner) << c.what;
        EXPECT_FLOAT_EQ(TopInset(*node), c.top) << c.what;
        // The margin is worked out afresh and not added to the last one, so 252 falls back to 102.
        safeArea->SetOfficeBottom(0.0f);  // and hides
        EXPECT_FLOAT_EQ(BottomInset(*node), c.bottomAfterBanner) << c.what;

        // What the player sees: the content rectangle between the insets.
        const engine::Vector2 size = engine::RectLayout::Size(*node);
        // For the cut-out screen this is 1920 - 90 - 102 = 1728.
        EXPECT_FLOAT_EQ(size.y, 1920.0f - c.top - c.bottomAfterBanner) << c.what;
        EXPECT_FLOAT_EQ(size.x, 1080.0f) << c.what;
        engine::Destroy(node->Parent());
    }
}

// The screen changes while the node is inactive, and the new margins appear with the next
// activation. A view kept alive and shown again thus needs no rebuilding.
TEST_F(Cutout, SafeAreaRecomputesEachTimeItIsEnabled) {
    SetScreen(1080, 1920);
    engine::Node* node = StretchedChild("SafeArea");
    node->AddComponent<UI::CutoutSafeArea>();
    node->SetActive(true);
    EXPECT_FLOAT_EQ(TopInset(*node), 0.0f);
    node->SetActive(false);
    SetScreen(1125, 2436);
    node->SetActive(true);  // the view shown again
    EXPECT_FLOAT_EQ(TopInset(*node), 90.0f);
    EXPECT_FLOAT_EQ(BottomInset(*node), 102.0f);
}

// The bar grows upwards: at 290 high with its top edge 90 above the panel, its lower edge stays
// 200 below the panel's top, where it is without a notch. Content beneath the bar need not move.
TEST_F(Cutout, TitleBarGrowsBehindTheNotch) {
    struct Case {
        float width, height;
        float barHeight, topOffset;
    };
    const Case cases[] = {{1125, 2436, 290, 90}, {1080, 1920, 200, 0}};
    for (const auto& c : cases) {
        SetScreen(c.width, c.height);
        engine::Node* panel = Engine().CreateNode("Panel");
        panel->Transform().sizeDelta = {1080.0f, 1920.0f};
        engine::Node* bar = panel->CreateChild("Title");
        bar->SetActive(false);
        engine::RectTransform& t = bar->Transform();
        // Anchored along the panel's top edge and stretched in width, with the pivot on that edge,
        // so sizeDelta.y is the bar's height.
        t.anchorMin = {0.0f, 1.0f};
        t.anchorMax = {1.0f, 1.0f};
        t.pivot = {0.5f, 1.0f};
        t.sizeDelta = {0.0f, 200.0f};
        bar->AddComponent<UI::CutoutTitleAdapter>()->defaultHeight = 200.0f;
        bar->SetActive(true);
        EXPECT_FLOAT_EQ(engine::RectLayout::Size(*bar).y, c.barHeight) << c.width << " x " << c.height;
        EXPECT_FLOAT_EQ(engine::RectLayout::Size(*bar).x, 1080.0f);
        EXPECT_FLOAT_EQ(UI::OffsetMax(t).y, c.topOffset);
        engine::Destroy(panel);
    }
}

TEST_F(Cutout, CameraViewportKeepsOffTheNotch) {
    struct Case {
        float width, height;
        engine::Rect viewport;
    };
    const Case cases[] = {{1125, 2436, {0, 0.02f, 1, 0.96f}}, {1080, 1920, {0, 0, 1, 1}}};
    for (const auto& c : cases) {
        SetScreen(c.width, c.height);
        engine::Node* node = Engine().CreateNode("Camera");
        auto* camera = node->AddComponent<engine::Camera>();
        // A starting value unlike either result, so the full viewport of the second case must have
        // been written by the component too.
        camera->SetViewportRect({0.1f, 0.1f, 0.5f, 0.5f});
        auto* cutoutCamera = node->AddComponent<UI::ScreenCutoutCamera>();
        Frames(1);  // it starts
        EXPECT_EQ(camera->ViewportRect(), c.viewport) << c.width << " x " << c.height;
        EXPECT_EQ(cutoutCamera->GetViewrectSize(), c.viewport);
        engine::Destroy(node);
    }
}

// A match of 0 follows the width and 1 the height. Only a screen narrower in proportion than 1080
// by 1920 follows the width; the equal ratio falls to height. The adjustor is the reference ratio
// over the screen's, here 0.5625 / 0.4615, about 1.219, and stays 0 when height is matched.
TEST_F(Cutout, AdaptiveScalerMatchesWidthOnTallerScreensAndHeightOtherwise) {
    struct Case {
        float width, height;
        float match;
        float adjustor;
    };
    const Case cases[] = {
        {1080, 2340, 0.0f, (1080.0f / 1920.0f) / (1080.0f / 2340.0f)},  // taller than the reference
        {1536, 2048, 1.0f, 0.0f},                                        // a tablet: wider
        {1080, 1920, 1.0f, 0.0f},                                        // the reference itself
    };
    for (const auto& c : cases) {
        SetScreen(c.width, c.height);
        engine::Node* node = Engine().CreateNode("Canvas");
        auto* scaler = node->AddComponent<engine::CanvasScaler>();
        // Halfway between the two outcomes, so neither can pass by being left alone.
        scaler->SetMatchWidthOrHeight(0.5f);
        auto* adaptive = node->AddComponent<UI::UIAdaptive>();
        // The component does its work when it starts, which takes a frame.
        Frames(1);
        EXPECT_FLOAT_EQ(scaler->MatchWidthOrHeight(), c.match) << c.width << " x " << c.height;
        EXPECT_FLOAT_EQ(adaptive->adjustor, c.adjustor);
        EXPECT_FLOAT_EQ(adaptive->device_width, c.width);
        EXPECT_FLOAT_EQ(adaptive->device_height, c.height);
        engine::Destroy(node);
    }
}

}  // namespace
