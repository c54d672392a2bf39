// The format managers and their analytics through the bridge and the desktop companion layer.
#include "AdsTestSupport.h"

#include "engine/core/Node.h"
#include "engine/ui/Layout.h"

namespace {

using adstest::AdsTest;

// A slot's area: a node of the given rectangle placed by its top-left corner on the screen.
class AreaNode : public NativeAdArea {
public:
    // Anchored at the screen's top-left corner with a centred pivot, so the position is that of
    // the rectangle's centre, with y negated because it grows upwards. {0, 1740, 1080, 180} gives
    // (540, -1830).
    AreaNode(engine::Engine& engine, engine::Rect topLeft) {
        node_ = engine.CreateNode("Area");
        engine::RectTransform& t = node_->Transform();
        t.anchorMin = t.anchorMax = {0, 1};
        t.pivot = {0.5f, 0.5f};
        t.sizeDelta = {topLeft.width, topLeft.height};
        t.anchoredPosition = {topLeft.x + topLeft.width / 2, -topLeft.y - topLeft.height / 2};
    }
    engine::Node* AdRoot() const override { return node_; }
    engine::Vector2 AdScale() const override { return {1, 1}; }

private:
    // Made by the engine and not deleted here, so the node outlasts this object.
    engine::Node* node_;
};

// Follows one rewarded ad from request to show, comparing the analytics parameters with the log
// line, which spell an empty source differently.
TEST_F(AdsTest, AdEventsCarryTheirSourceUnitAndLoadTimeAsTheyShould) {
    Start({}, false);
    AdTool::inst().RequestReward("");
    Frames(4);
    const auto requests = Named(umeng, "AD_RequestREWARD");
    // Must be an ASSERT: the lines below index the first element, which an empty list does not
    // have.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].params.at("source"), "null") << "an empty source";
    // The same value that the log line below prints as -1, divided by a thousand.
    EXPECT_EQ(requests[0].params.at("loadTime"), "-0.001");
    EXPECT_EQ(requests[0].params.at("msg"), "");
    EXPECT_TRUE(log.Contains("Corvan AD AD_Request unit:dev-reward reason: loadTime:-1 source:"));
    EXPECT_FALSE(log.Contains("source:null")) << "the log keeps the source empty";
    ASSERT_EQ(Named(umeng, "AD_ResponseREWARD").size(), 1u);
    EXPECT_EQ(Named(umeng, "AD_ResponseREWARD")[0].params.at("msg"), "success");

    AdTool::inst().ShowVideo("BattleAdd", {}, {});
    Frames(4);
    const auto shows = Named(umeng, "AD_ShowREWARD");
    ASSERT_EQ(shows.size(), 1u);
    // The show event leaves these keys out altogether, whereas the request event above carries an
    // empty msg.
    EXPECT_EQ(shows[0].params.count("loadTime"), 0u);
    EXPECT_EQ(shows[0].params.count("msg"), 0u);
    EXPECT_EQ(shows[0].params.at("source"), "BattleAdd");
    EXPECT_EQ(Named(umeng, "AD_RequireREWARD").size(), 1u);
}

// One impression is reported under a different event name to each service: the BANNER suffix for
// one and NONE for the other.
TEST_F(AdsTest, TheBannersImpressionIsNamedPerService) {
    Start();
    AreaNode area(Engine(), {0, 1740, 1080, 180});
    ASSERT_TRUE(AdTool::inst().ShowBannerDefault(area, "HomeView"));
    Frames(4);
    EXPECT_EQ(Named(umeng, "AD_ShowBANNER").size(), 1u);
    EXPECT_EQ(Named(talkingData, "AD_ShowNONE").size(), 1u);
    EXPECT_TRUE(Named(talkingData, "AD_ShowBANNER").empty());
}

// The hide comes while the show is still pending. The impression arrives afterwards and is closed
// on arrival, so neither the callback nor the show event may follow.
TEST_F(AdsTest, ABannerHiddenBeforeItsImpressionIsClosedAgainWithoutItsOnShow) {
    Start();
    AreaNode area(Engine(), {0, 1740, 1080, 180});
    int shown = 0;
    AdManager::Banner::inst().Show(area, "GameView", [&shown] { ++shown; }, {});
    AdManager::Banner::inst().HideBanner("GameView");  // before the layer has even drawn it
    Frames(4);
    EXPECT_EQ(shown, 0);
    EXPECT_TRUE(log.Contains("Mopub HandleAdBanner auto close on impress !"));
    EXPECT_TRUE(Named(umeng, "AD_ShowBANNER").empty());
    EXPECT_FALSE(Layer().IsDrawn("AdBanner"));
}

// Fixes both the order and the value: the reward callback comes first with false, then the close
// callback.
TEST_F(AdsTest, ARewardedCloseWithoutRewardStillCallsTheCloseAfterTheRewardWithFalse) {
    Start();
    std::vector<std::string> order;
    AdManager::Reward::inst().Show("BtnUseItem", [&order](bool earned) { order.push_back(earned ? "true" : "false"); },
                                   [&order] { order.push_back("close"); }, {}, {});
    Frames(3);
    ASSERT_TRUE(Layer().CloseRewardVideo());
    // Checked before any further frame runs; a direct call from inside CloseRewardVideo would
    // already have filled the list.
    EXPECT_TRUE(order.empty()) << "delivered in a later frame, not inside the layer's callback";
    Frames(3);
    EXPECT_EQ(order, (std::vector<std::string>{"false", "close"}));
}

// Two loads of the same unit overlap. The second callback replaces the first, yet both answers
// still arrive, so it is told twice and the first never.
TEST_F(AdsTest, ANativeLoadTellsOnlyTheLatestCallback) {
    Start({.latency = 0.1}, false);
    std::vector<std::string> told;
    AdManager::Native::inst().Load(ADDefine::AD_UNIT_NATIVE_CARD, "a", [&told](const std::string&, bool ok) {
        told.push_back(std::string("first ") + (ok ? "ok" : "failed"));
    });
    AdManager::Native::inst().Load(ADDefine::AD_UNIT_NATIVE_CARD, "b", [&told](const std::string&, bool ok) {
        told.push_back(std::string("second ") + (ok ? "ok" : "failed"));
    });
    // Long enough for both loads to answer at a latency of 0.1.
    RunFor(0.3);
    EXPECT_EQ(told, (std::vector<std::string>{"second ok", "second ok"})) << "each load answered once, to the latest";
}

TEST_F(AdsTest, TheNativeCardIsDrawnInItsSlotAndItsCloseDisposesIt) {
    Start();
    AreaNode area(Engine(), {90, 700, 900, 600});
    ASSERT_TRUE(AdTool::inst().ShowNativeDefault(area, "GameOverView", {}));
    Frames(3);
    ASSERT_TRUE(Layer().IsDrawn("AdNativeCard"));
    EXPECT_TRUE(AdManager::Native::inst().IsShowing(ADDefine::AD_UNIT_NATIVE_CARD));
    engine::Node* card = Engine().Find("AdStandIns/AdNativeCard");
    // The card is dereferenced below, so a missing node has to end the test here.
    ASSERT_NE(card, nullptr);
    const engine::Rect drawn = engine::RectLayout::ScreenRectTopLeft(*card);
    // The slot's centre was set to (540, -1000) from this rectangle; getting the same rectangle
    // back shows that the card fills the slot exactly.
    EXPECT_EQ(drawn, (engine::Rect{90, 700, 900, 600}));
    EXPECT_TRUE(log.Contains("ShowNative:pos:(90, 700), size:(900, 600)"));
    ASSERT_TRUE(Layer().CloseNativeCard());
    Frames(3);
    EXPECT_FALSE(AdManager::Native::inst().IsShowing(ADDefine::AD_UNIT_NATIVE_CARD));
}

// Measures the corner from the top of the screen, while the item is anchored at the bottom left
// with its pivot in the middle of its lower edge.
TEST_F(AdsTest, TheTopLeftCornerOfASlotComesFromItsPivotAndScale) {
    engine::Node* item = Engine().CreateNode("Item");
    engine::RectTransform& t = item->Transform();
    t.anchorMin = t.anchorMax = {0, 0};
    t.pivot = {0.5f, 0.0f};
    t.sizeDelta = {1080, 180};
    t.anchoredPosition = {540, 0};
    // Left is 540 - 0.5 * 1080 = 0. The item's top edge is 180 above the bottom of a 1920-high
    // screen, so the corner is 1740 down.
    EXPECT_EQ(AdManager::GetLeftTopPos(nullptr, *item, {1, 1}), (engine::Vector2{0, 1740}));
    // Scaling works around the pivot: the width becomes 540, so left is 540 - 270 = 270; the
    // height becomes 360, so the top is 1920 - 360 = 1560.
    EXPECT_EQ(AdManager::GetLeftTopPos(nullptr, *item, {0.5f, 2.0f}), (engine::Vector2{270, 1560}));
}

}  // namespace
