// The native-ad slots on the game's own overlay template, with the real ad stack over the desktop companion layer.
#include "AdStandInSupport.h"
#include "ViewTestSupport.h"

#include "engine/core/Log.h"
#include "ui/CutoutSafeArea.h"
#include "ui/NativeAdSlot.h"

#include <fstream>
#include <sstream>

namespace {

using UI::UIType;
using uitest::Make;

// Puts the slots on probe views whose template names the ad kinds they want. A slot belongs to a
// kind and not to a view, so several views share it through one overlay root.
class NativeAdSlots : public uitest::ViewTest {
protected:
    // Copies the shipped overlay template among the test's own, so the slots are built on the real
    // layout. If the file cannot be read the text is empty and parsing throws, which stops the
    // test here.
    NativeAdSlots() {
        std::ifstream file(std::string(VANTLE_RES_DIR) + "/Prefabs/NativeAd.json");
        std::stringstream text;
        text << file.rdbuf();
        WriteTemplate("Prefabs/NativeAd", nlohmann::json::parse(text.str()));
        UI::UGUINativeAdRoot::InstallProvider();
    }
    // The provider is set through a static call and would otherwise remain for whichever test runs
    // next.
    ~NativeAdSlots() override { UI::NativeAdSlot::SetProvider(nullptr); }

    // A probe view of `entry` that shows `kinds` and has a safe area.
    void WriteAdView(const UIType& entry, nlohmann::json kinds) {
        nlohmann::json safe = {{"name", "Safe"}, {"rect", {{"stretch", true}}}, {"components", {{{"type", "CutoutSafeArea"}}}}};
        nlohmann::json view = uitest::ViewTemplate(std::string(entry.Name), "ProbeView", nlohmann::json::array({safe}));
        // The kinds go on the template's first component, the probe view itself. Passing {} leaves
        // a null value, meaning no kinds.
        view["components"][0]["nativeAdTypes"] = std::move(kinds);
        WriteTemplate(std::string(entry.Path), view);
    }
    // Null both before the overlay exists and while the kind has no slot in it, so callers check
    // before dereferencing.
    UI::UGUINativeAdUI* Slot(NativeAdType kind) {
        UI::UGUINativeAdRoot* root = UI::UGUINativeAdRoot::inst();
        if (!root || !root->adDic.count(kind)) return nullptr;
        return root->adDic.at(kind).Get();
    }
    UI::CutoutSafeArea* SafeArea(const UIType& entry) {
        return View(entry)->Find("Safe")->GetComponent<UI::CutoutSafeArea>();
    }
};

TEST_F(NativeAdSlots, EachKindScalesForTheScreen) {
    struct Case {
        float width, height;
        engine::Vector2 banner, card;
    };
    for (const Case& c : {Case{1080, 1920, {1, 1}, {1, 1}}, Case{720, 1280, {0.6667f, 0.6667f}, {0.6667f, 0.6667f}},
                          Case{1536, 2048, {1.4222f, 1.0667f}, {0.9375f, 0.9375f}}}) {
        SetScreen(c.width, c.height);
        engine::Node* overlay = Engine().Find("NativeAd");
        // Slots left from the previous size must not be used again. The frame after it lets the
        // removal take effect before new slots are asked for.
        if (overlay) engine::Destroy(overlay);
        Frames(1);
        WriteAdView(UIType::GameView, {});
        UI::ContextManager::PushContext(Make<UIType::GameView>(), true);
        UI::BaseView& probe = *View(UIType::GameView)->GetComponent<UI::BaseView>();  // every view shares the slots
        UI::UGUINativeAdUI* banner = UI::UGUINativeAdRoot::Create(probe, nullptr, NativeAdType::Banner);
        UI::UGUINativeAdUI* card = UI::UGUINativeAdRoot::Create(probe, nullptr, NativeAdType::LevelComplete);
        ASSERT_TRUE(banner && card);
        banner->InitAd();
        card->InitAd();
        const std::string screen = std::to_string(int(c.width)) + "x" + std::to_string(int(c.height));
        EXPECT_NEAR(banner->scale.x, c.banner.x, 1e-3) << screen;
        EXPECT_NEAR(banner->scale.y, c.banner.y, 1e-3) << screen;
        EXPECT_NEAR(card->scale.x, c.card.x, 1e-3) << screen;
        EXPECT_NEAR(card->scale.y, c.card.y, 1e-3) << screen;
        EXPECT_NEAR(banner->rootSize.y, 180 * c.banner.y, 0.1) << screen;
        EXPECT_EQ(banner->height, 180) << screen;
        // The kind None has no slot, and asking for one gives null.
        EXPECT_EQ(UI::UGUINativeAdRoot::Create(probe, nullptr, NativeAdType::None), nullptr);
        // Clears the stack, since pushing the same class again in the next round would merely
        // re-enter the old context.
        Stack().Pop(UIType::GameView, true);
    }
}

// The banner's height of 180 goes into the view's safe area when it shows. On closing, the margin
// is cleared within Pop, before a frame runs, while the native layer gets up to three frames to
// stop drawing.
TEST_F(NativeAdSlots, ABannerLiftsTheViewAndHidingDropsItAtOnce) {
    uitest::TestAds ads;
    WriteAdView(UIType::HomeView, {"Banner"});
    Frames(4);  // the banner loads
    UI::ContextManager::PushContext(Make<UIType::HomeView>(), true);
    Frames(4);
    ASSERT_NE(Slot(NativeAdType::Banner), nullptr);
    EXPECT_TRUE(Slot(NativeAdType::Banner)->isShow);
    EXPECT_EQ(SafeArea(UIType::HomeView)->officeBottom, 180);
    EXPECT_TRUE(ads.Layer().IsDrawn("AdBanner"));

    Stack().Pop(UIType::HomeView, true);
    EXPECT_EQ(SafeArea(UIType::HomeView)->officeBottom, 0) << "at once";
    Frames(3);
    EXPECT_FALSE(ads.Layer().IsDrawn("AdBanner"));
}

// The slot now works for PauseView and reports not shown, although HomeView's banner is still
// drawn. IsCheck stays true as long as it keeps trying. Each view's margin follows its own banner,
// so Home keeps 180 and Pause stays at 0.
TEST_F(NativeAdSlots, ASecondViewsBannerKeepsRetryingWhileTheFirstIsShown) {
    uitest::TestAds ads;
    WriteAdView(UIType::HomeView, {"Banner"});
    WriteAdView(UIType::PauseView, {"Banner"});
    Frames(4);
    UI::ContextManager::PushContext(Make<UIType::HomeView>(), true);
    Frames(4);
    // The rest means nothing unless the first banner is really up, so this is asserted.
    ASSERT_TRUE(AdTool::inst().isBannerShow);
    ASSERT_EQ(SafeArea(UIType::HomeView)->officeBottom, 180);

    engine::LogCapture log;
    UI::ContextManager::PushContext(Make<UIType::PauseView>(), true);  // home stays below, its banner shown
    Frames(2);
    ASSERT_NE(View(UIType::PauseView), nullptr);
    UI::UGUINativeAdUI& slot = *Slot(NativeAdType::Banner);
    EXPECT_FALSE(slot.isShow) << "one banner at a time";
    EXPECT_TRUE(slot.IsCheck);
    EXPECT_EQ(SafeArea(UIType::PauseView)->officeBottom, 0) << "no banner below the second view";
    EXPECT_EQ(SafeArea(UIType::HomeView)->officeBottom, 180);
    // At about one attempt a second, 3.2 seconds leave room for the three log lines expected.
    Host().RunFor(3.2);
    EXPECT_GE(log.Count("AdTool tag:Banner Show , source:PauseView."), 3u) << "about once a second";
    EXPECT_FALSE(slot.isShow);
    EXPECT_TRUE(ads.Layer().IsDrawn("AdBanner")) << "the first view's banner stays";
}

}  // namespace
