// The facade through the real managers, bridge and desktop companion layer.
#include "AdsTestSupport.h"

namespace {

using adstest::AdsTest;
using adstest::NetworkOptions;
using Kind = corvan::AdConfig::IntType;

// Counts calls and remembers their order.
struct Calls {
    // Holds one name per call made, so a test can check both the order and that nothing ran twice
    // or unasked.
    std::vector<std::string> order;
    // The returned action keeps a pointer to this object, so a Calls must stay where it is and
    // outlive the callbacks made from it.
    AdTool::Action Note(std::string name) {
        return [this, name] { order.push_back(name); };
    }
};

TEST_F(AdsTest, BeforeTheTutorialEndsInterstitialsCloseAtOnceButAVideoStillPlays) {
    Start({.unlocked = false});
    EXPECT_FALSE(AdTool::inst().IsAdUnlock());
    EXPECT_TRUE(Named(umeng, "AD_RequestBANNER").empty()) << "no banner is even loaded";
    Calls calls;
    // A refused interstitial still runs its close action, inside the call itself, so a caller that
    // goes on from there is not left waiting. The show action is not run.
    AdTool::inst().ShowIntAd(Kind::CDT123, "GAMEOVER_HOME", calls.Note("close"), calls.Note("show"));
    EXPECT_EQ(calls.order, std::vector<std::string>{"close"}) << "at once, nothing shown";
    EXPECT_TRUE(log.Contains("Int Show refused, locked:True timeLimit:False")) << "held back by the lock alone";
    // Gives queued work time to reach the layer, so that the missing interstitial is really
    // refused and not just late.
    Frames(3);
    EXPECT_FALSE(Layer().IsDrawn("AdInterstitial"));
    EXPECT_FALSE(AdTool::inst().IsShowing());

    EXPECT_TRUE(AdTool::inst().ShowVideo("BtnUseItem", calls.Note("reward"), calls.Note("closed")));
    Frames(3);
    EXPECT_TRUE(Layer().IsDrawn("AdRewardVideo"));

    // The video has to be gone before the last check, since IsShowing would otherwise be true on
    // its account.
    ASSERT_TRUE(Layer().CloseRewardVideo());
    Frames(3);

    // Unlocking makes a default request of its own, but no frame runs between it and the show
    // below, so what is shown there comes from the load made at Start.
    AdTool::inst().UnlockAd();
    EXPECT_TRUE(AdTool::inst().IsAdUnlock());
    EXPECT_TRUE(log.Contains("AdTool tag:RequestDefault  , source:FirstUnlock."));
    AdTool::inst().ShowIntAd(Kind::CDT123, "GAMEOVER_HOME", calls.Note("close after"));
    EXPECT_TRUE(AdTool::inst().IsShowing()) << "the interstitial was loaded all along";
}

TEST_F(AdsTest, TheIntervalFollowsTheBalanceWithStrictlyGreaterSteps) {
    struct Case {
        std::int32_t cash;  // hundredths
        float interval;
    };
    // The base interval and the three step values all differ, so each result tells which step was
    // taken.
    auto config = corvan::AdConfig::inst();
    config->ControlStep1Value = 10;
    config->ControlStep2Value = 20;
    config->ControlStep3Value = 30;
    corvan::NumberConfig::Instance()->intAdTimeDt = 5;
    // Each step is tested on both sides of its edge: 2000 still gives 5 and 2001 gives 10, 2500
    // stays at 10 and 2501 gives 20, 2800 stays at 20 and 2801 gives 30.
    for (const Case& c : {Case{0, 5}, Case{2000, 5}, Case{2001, 10}, Case{2500, 10}, Case{2501, 20}, Case{2800, 20},
                          Case{2801, 30}}) {
        // The source refers to the case of this pass and is replaced on the next one. The
        // fixture's destructor clears the last.
        AdTool::SetCashSource([&c] { return c.cash; });
        EXPECT_EQ(AdTool::inst().intLimitTime(), c.interval) << "cash " << c.cash;
    }
}

TEST_F(AdsTest, TheIntervalCountsFromTheCloseAndNeverHoldsTheFirstInterstitial) {
    // If the time since program start were compared with the interval, this value would refuse the
    // first show.
    corvan::NumberConfig::Instance()->intAdTimeDt = 1000000;  // far longer than this program has been running
    Start();
    Calls calls;
    AdTool::inst().ShowIntAd(Kind::CDT123, "GAMEOVER_RESTART", calls.Note("close1"));
    EXPECT_TRUE(AdTool::inst().IsShowing()) << "the first interstitial is never held back";
    // Changed while the ad is open: the interval is read when a show is asked for, so the checks
    // after the close work with 2 seconds.
    corvan::NumberConfig::Instance()->intAdTimeDt = 2;
    Frames(3);
    ASSERT_TRUE(Layer().IsDrawn("AdInterstitial"));
    // If the interval ran from the show, these 3 seconds would use up its 2 and the PAUSE_CONTINUE
    // show below would be let through.
    RunFor(3.0);  // longer than the interval, but it counts from the close
    ASSERT_TRUE(Layer().CloseInterstitial());
    Frames(3);
    EXPECT_EQ(calls.order, std::vector<std::string>{"close1"});
    EXPECT_FALSE(AdTool::inst().IsShowing());
    // With the next ad loaded, the refusal below can only come from the time limit. These frames
    // must also take less than the 2 seconds, or there would be no refusal.
    Frames(20);  // the next one loads ("IntAdClosed")
    EXPECT_EQ(Named(umeng, "AD_RequestINT_NORMAL").back().params.at("source"), "IntAdClosed");

    AdTool::inst().ShowIntAd(Kind::CDT123, "PAUSE_CONTINUE", calls.Note("close2"));
    EXPECT_EQ(calls.order.back(), "close2") << "too soon after the close";
    EXPECT_TRUE(log.Contains("locked:False timeLimit:True"));
    RunFor(2.1);
    AdTool::inst().ShowIntAd(Kind::CDT123, "PAUSE_CONTINUE", calls.Note("close3"));
    EXPECT_TRUE(AdTool::inst().IsShowing()) << "the interval has passed";
}

TEST_F(AdsTest, ALevelAboveZeroKeepsThatKindOff) {
    // Set before Start, while the ads still load as usual. A refusal by level runs the close
    // action at once, as one by the lock does.
    corvan::AdConfig::inst()->cdt123Level = 1;
    Start();
    for (const char* source : {"GAMEOVER_HOME", "PAUSE_RESTART", "HOME_HELP"}) {
        bool closed = false;
        AdTool::inst().ShowIntAd(Kind::CDT123, source, [&closed] { closed = true; });
        EXPECT_TRUE(closed) << source;
        EXPECT_FALSE(AdTool::inst().IsShowing()) << source;
    }
    // This show succeeds with the same network, so the refusals above came from the level of
    // CDT123 and not from a lack of loaded ads.
    AdTool::inst().ShowIntAd(Kind::CDT45, "DialogView", {});
    EXPECT_TRUE(AdTool::inst().IsShowing()) << "the other kinds keep their own level";
}

TEST_F(AdsTest, OneBannerAtATimeAndANewLoadATenthAfterItsHide) {
    Start();
    // A slot without a root node and with a scale of 1 is enough here, because the test asks the
    // layer only whether a banner is drawn.
    struct Slot : NativeAdArea {
        engine::Node* AdRoot() const override { return nullptr; }
        engine::Vector2 AdScale() const override { return {1, 1}; }
    } slot;
    ASSERT_TRUE(AdTool::inst().IsBannerAvaiable());
    EXPECT_TRUE(AdTool::inst().ShowBannerDefault(slot, "HomeView"));
    EXPECT_FALSE(AdTool::inst().ShowBannerDefault(slot, "GameView")) << "one banner at a time";
    Frames(3);
    EXPECT_TRUE(Layer().IsDrawn("AdBanner"));
    // Counted before the hide, so that the checks measure the one request it causes and not those
    // made at Start.
    const std::size_t requests = Named(umeng, "AD_RequestBANNER").size();
    AdTool::inst().HideBannerDefault("HomeView");
    // Two frames end before the tenth of a second is over; the further 0.15 seconds pass it. The
    // new request carries the source that was given to the hide.
    Frames(2);
    EXPECT_FALSE(Layer().IsDrawn("AdBanner"));
    EXPECT_EQ(Named(umeng, "AD_RequestBANNER").size(), requests) << "not at once";
    RunFor(0.15);
    EXPECT_EQ(Named(umeng, "AD_RequestBANNER").size(), requests + 1);
    EXPECT_EQ(Named(umeng, "AD_RequestBANNER").back().params.at("source"), "HomeView");
}

// One way a video can end, with the callbacks and the play states expected from it, both in order.
struct VideoCase {
    const char* name;
    bool playedToTheEnd;
    bool isResume;
    std::vector<std::string> calls;
    std::vector<UI::MsgSubType> states;
};
// GoogleTest finds this by argument lookup and prints the case's name in messages instead of the
// bytes of the struct.
void PrintTo(const VideoCase& c, std::ostream* out) { *out << c.name; }
class RewardedVideo : public AdsTest, public testing::WithParamInterface<VideoCase> {};

TEST_P(RewardedVideo, RewardsOnlyWhatWasEarnedAndResumesOnlyWhenAsked) {
    const VideoCase& c = GetParam();
    Start({.videoSeconds = 1.0});
    // Must exist before ShowVideo, or the GAME_PAUSE it sends would be missed.
    adstest::PlayStates play;
    Calls calls;
    ASSERT_TRUE(AdTool::inst().ShowVideo("ClickOpen", calls.Note("reward"), calls.Note("close"), calls.Note("show"),
                                         calls.Note("failed"), c.isResume));
    EXPECT_TRUE(AdTool::inst().IsShowing());
    Frames(4);
    ASSERT_TRUE(Layer().IsDrawn("AdRewardVideo"));
    // The simulated video lasts 1.0 second, so 1.1 more plays it to the end. Without this step
    // just four frames have passed and the close comes early.
    if (c.playedToTheEnd) RunFor(1.1);
    ASSERT_TRUE(Layer().CloseRewardVideo());
    Frames(4);
    // The reward comes before the close action. "failed" is in none of the expected lists, since
    // an early close is not a failure.
    EXPECT_EQ(calls.order, c.calls);
    EXPECT_EQ(play.states, c.states);
    EXPECT_FALSE(AdTool::inst().IsShowing());
}

// The four cases pair each ending with each value of isResume. The reward depends on the first
// alone and GAME_RESUME on the second alone.
INSTANTIATE_TEST_SUITE_P(
    Closes, RewardedVideo,
    testing::Values(VideoCase{"EarnedAndResumed", true, true, {"show", "reward", "close"},
                              {UI::MsgSubType::GAME_PAUSE, UI::MsgSubType::GAME_RESUME}},
                    VideoCase{"ClosedEarly", false, true, {"show", "close"},
                              {UI::MsgSubType::GAME_PAUSE, UI::MsgSubType::GAME_RESUME}},
                    VideoCase{"EarnedWithoutResume", true, false, {"show", "reward", "close"},
                              {UI::MsgSubType::GAME_PAUSE}},
                    VideoCase{"ClosedEarlyWithoutResume", false, false, {"show", "close"},
                              {UI::MsgSubType::GAME_PAUSE}}),
    [](const auto& info) { return std::string(info.param.name); });

// Unlike a refused interstitial, a video that cannot start does not run its close action, so the
// caller has to act on the returned false.
TEST_F(AdsTest, NoVideoLoadedShowsTheTipAndCallsNothing) {
    Start({.fillRate = 0.0});
    bool called = false;
    EXPECT_FALSE(AdTool::inst().ShowVideo("ClickOpen", [&] { called = true; }, [&] { called = true; }));
    EXPECT_FALSE(called);
    EXPECT_FALSE(AdTool::inst().IsShowing());
    EXPECT_TRUE(log.Contains(AdTool::kVideoLoadingTip));
}

}  // namespace
