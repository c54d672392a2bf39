// The bridge object, its two implementations, the desktop companion layer and the ad settings file.
#include "AdsTestSupport.h"

#include "ads/AndroidWrapper.h"
#include "ads/DefaultWrapper.h"

#include <fstream>
#include <sstream>

namespace {

using adstest::AdsTest;

// A Java bridge that only writes down what the game calls.
class RecordingBridge : public JavaBridge {
public:
    // Reports success for every class, so a wrapper can set itself up without Java.
    bool NewObject(const std::string&) override { return true; }
    Value CallStatic(const std::string& className, const std::string& method, const std::vector<Value>& args) override {
        // Keeps what follows the last dot. For a name without a dot, rfind gives npos, and npos +
        // 1 wraps to 0, which keeps the whole name.
        std::string line = className.substr(className.rfind('.') + 1) + "." + method + "(";
        // Arguments are joined without a separator, and values that are neither text nor int add
        // nothing, so a line can look like "NativeVideoAd.Show(AD_UNIT_NATIVE_FULL|type1)".
        for (const Value& arg : args) {
            if (const std::string* text = std::get_if<std::string>(&arg)) line += *text;
            if (const int* number = std::get_if<int>(&arg)) line += std::to_string(*number);
        }
        calls.push_back(line + ")");
        // Each load question is answered with yes, so a false from the wrapper must have been
        // decided before the bridge.
        return method == "IsLoaded" ? Value(true) : Value();
    }
    std::vector<std::string> calls;
};

TEST(RectJson, ValuesAreRoundedHalvesToEven) {
    // 12.4 goes down to 12 and 180.6 up to 181, while 2.5 lies halfway and goes to the even 2.
    EXPECT_EQ(MopubWrapper::ToJson({12.4f, 2.5f, 1080.0f, 180.6f}),
              R"({"posX":"12","posY":"2","sizeX":"1080","sizeY":"181"})");
    // 3.5 goes to 4 and 1.5 to 2, both even. -0.5 is written as "0", without a minus sign.
    EXPECT_EQ(MopubWrapper::ToJson({3.5f, -0.5f, 0.0f, 1.5f}), R"({"posX":"4","posY":"0","sizeX":"0","sizeY":"2"})");
}

TEST_F(AdsTest, NativeUnitsAreRoutedByNameAndTheFullScreenOneGetsItsLayout) {
    auto bridge = std::make_shared<RecordingBridge>();
    JavaBridge::SetCurrent(bridge);
    MopubWrapper& wrapper = *MopubWrapper::GetSingleton();
    wrapper.Init();
    // Lets the calls queued by Init run, so that clearing the list leaves just what the test
    // itself causes.
    Frames(2);
    bridge->calls.clear();
    // The bridge would say true here, so the false shows that the name is turned away in the
    // wrapper.
    EXPECT_FALSE(wrapper.IsNativeLoaded("AD_UNIT_NATIVE_OTHER"));
    wrapper.LoadNative("AD_UNIT_NATIVE_OTHER");
    Frames(2);
    EXPECT_TRUE(bridge->calls.empty()) << "an unknown native name never reaches the layer";

    EXPECT_TRUE(wrapper.IsNativeLoaded(ADDefine::AD_UNIT_NATIVE_BANNER));
    // The rectangle given for the full-screen unit does not reach the layer; "|type1" is sent in
    // its place. The card's rectangle is sent as JSON, with 10.5 rounded to the even 10.
    wrapper.ShowNative(ADDefine::AD_UNIT_NATIVE_FULL, {1, 2}, {3, 4});
    wrapper.ShowNative(ADDefine::AD_UNIT_NATIVE_CARD, {10.5f, 20}, {900, 600});
    wrapper.HideNative(ADDefine::AD_UNIT_NATIVE_CARD);
    // IsLoaded has to return an answer and so runs inside the call. Show and hide are queued and
    // appear, in the order they were made, after the next frames.
    EXPECT_EQ(bridge->calls, std::vector<std::string>{"NativeBannerAd.IsLoaded(AD_UNIT_NATIVE_BANNER)"})
        << "only the questions are asked at once";
    Frames(2);
    EXPECT_EQ(bridge->calls,
              (std::vector<std::string>{"NativeBannerAd.IsLoaded(AD_UNIT_NATIVE_BANNER)",
                                        "NativeVideoAd.Show(AD_UNIT_NATIVE_FULL|type1)",
                                        R"(NativeCardAd.Show(AD_UNIT_NATIVE_CARD{"posX":"10","posY":"20","sizeX":"900","sizeY":"600"}))",
                                        "AdManager.HideNativeCard(AD_UNIT_NATIVE_CARD)"}));
}

TEST_F(AdsTest, TheFirstNativeListenerStays) {
    struct Listener : MopubWrapper::NativeAdListener {
        void OnNativeLoad(const std::string&) override { ++loads; }
        void OnNativeFail(const std::string&, const std::string&) override {}
        void OnNativeImpression(const std::string&) override {}
        void OnNativeClick(const std::string&) override {}
        void OnNativeClose(const std::string&) override {}
        int loads = 0;
    } first, second;
    MopubWrapper& wrapper = *MopubWrapper::GetSingleton();
    // The name plays no part in the choice: "b" does not replace the first listener, and asking
    // for "c", which was never set, still gives it.
    wrapper.SetNativeListener("a", &first);
    wrapper.SetNativeListener("b", &second);
    EXPECT_EQ(wrapper.getNativeListener("c"), &first);
    // Calling the handler directly reaches the listener at once, with no frame in between.
    wrapper.onNativeLoad(R"({"unitId":"AD_UNIT_NATIVE_CARD"})");
    EXPECT_EQ(first.loads, 1);
    EXPECT_EQ(second.loads, 0);
}

TEST_F(AdsTest, AMalformedCallbackIsDroppedAndTheNextOneArrives) {
    // No default request is made, so the one response counted at the end can come only from the
    // message sent below. The interstitial manager is started by hand for it.
    Start({}, false);
    AdManager::Interstitial::inst().Init();
    // In turn: no JSON, JSON that is not an object, an object without unitId, and a unitId that is
    // not a text. Each has to be logged and dropped by itself.
    for (const char* broken : {"not json", "[1,2]", R"({"unit":"x"})", R"({"unitId":7})"})
        JavaBridge::SendMessage("MopubWrapper", "OnInterstitialLoad", broken);
    JavaBridge::SendMessage("MopubWrapper", "OnRewardAdClose", R"({"unitId":"dev-reward","isRewarded":"maybe"})");
    // The six messages are sent before the frames run, so an error that stopped the handling at a
    // broken one would lose this last one.
    JavaBridge::SendMessage("MopubWrapper", "OnInterstitialLoad", R"({"unitId":"dev-interstitial"})");
    Frames(2);
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "OnInterstitialLoad: callback dropped"), 4u);
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "OnRewardAdClose: callback dropped"), 1u);
    EXPECT_EQ(Named(umeng, "AD_ResponseINT_NORMAL").size(), 1u) << "the good message after the broken ones";
}

TEST_F(AdsTest, WithNoFillEveryLoadFailsOnceAndNothingIsLeftWaiting) {
    Start({.fillRate = 0.0});
    // Each unit gets exactly one answer: none would leave its manager waiting, and two would count
    // the failure twice.
    for (const char* unit : {"AD_ResponseREWARD", "AD_ResponseBANNER", "AD_ResponseNATIVE_BIGCARD"}) {
        ASSERT_EQ(Named(umeng, unit).size(), 1u) << unit;
        EXPECT_NE(Named(umeng, unit)[0].params.at("msg"), "success") << unit;
    }
    EXPECT_EQ(Named(umeng, "AD_ResponseINT_NORMAL").size(), 2u) << "the normal and the resume load, one answer each";
    // The ads are unlocked here, so the close action runs because nothing is loaded and not
    // because of the lock.
    bool closed = false;
    AdTool::inst().ShowIntAd(corvan::AdConfig::IntType::CDT123, "GAMEOVER_HOME", [&closed] { closed = true; });
    EXPECT_TRUE(closed);
    EXPECT_FALSE(AdTool::inst().ShowVideo("ClickOpen", {}, {}));
    EXPECT_TRUE(log.Contains(AdTool::kVideoLoadingTip));
    EXPECT_FALSE(AdTool::inst().IsShowing());
}

TEST_F(AdsTest, ALoadLongerThanAFrameIsNotReadyUntilItsCallback) {
    Start({.latency = 0.5}, false);
    AdTool::inst().RequestReward("ClickSpot");
    // 0.3 seconds fall short of the 0.5 the load takes; the second 0.3 make 0.6 and pass it.
    // Neither the facade nor the analytics may report the video before that.
    RunFor(0.3);
    EXPECT_FALSE(AdTool::inst().IsRewardAvaiable(false));
    EXPECT_TRUE(Named(umeng, "AD_ResponseREWARD").empty());
    RunFor(0.3);
    EXPECT_TRUE(AdTool::inst().IsRewardAvaiable(false));
    EXPECT_EQ(Named(umeng, "AD_ResponseREWARD").size(), 1u);
}

TEST_F(AdsTest, TheOfflineSubstituteGrantsAtOnce) {
    // Start is not used, since it would choose the Android kind and connect the simulated layer.
    // The facade is unlocked and started by hand instead.
    MopubWrapper::SetWrapperKind(AdWrapperKind::Default);
    AdTool::inst().SetIsAdUnlock(true);
    AdTool::inst().Init();
    MopubWrapper& wrapper = *MopubWrapper::GetSingleton();
    EXPECT_FALSE(wrapper.IsRewardLoaded(ADDefine::AD_UNIT_REWARD));
    wrapper.LoadInterstitial(ADDefine::AD_UNIT_INT_NORMAL);
    EXPECT_TRUE(wrapper.IsRewardLoaded(ADDefine::AD_UNIT_REWARD)) << "an interstitial load readies a video too";
    AdManager::Reward::inst().Load("BtnUseItem");
    bool rewarded = false;
    bool closed = false;
    ASSERT_TRUE(AdTool::inst().ShowVideo("BtnUseItem", [&] { rewarded = true; }, [&] { closed = true; }));
    // No layer is there to close the video, so both the reward and the close arrive without a step
    // by the test.
    Frames(3);
    EXPECT_TRUE(rewarded);
    EXPECT_TRUE(closed);
    // The fixture's destructor does not choose a wrapper kind, so the test puts back the one Start
    // uses.
    MopubWrapper::SetWrapperKind(AdWrapperKind::Android);
}

TEST_F(AdsTest, AMissingOrBrokenSettingsFileIsLoggedAndTheDefaultsServe) {
    testsupport::TempDir dir;
    const std::filesystem::path broken = dir.Path() / "ads.json";
    // The text stops before the value of "units", so it is not valid JSON. The temporary stream
    // closes at the end of the statement, so the file is complete when it is read.
    std::ofstream(broken) << R"({"appId": "x", "units": )";
    struct Case {
        std::filesystem::path file;
        const char* logged;
    };
    for (const Case& c : {Case{"", "ad settings: none named"}, Case{dir.Path() / "missing.json", "cannot read"},
                          Case{broken, "is not usable"}}) {
        SimulatedAdNetworkSettings network;
        // A marker: if a failed Apply changed the network settings before giving up, 0.25 would
        // not be there afterwards. The unit id checks the same for ADDefine, which keeps what the
        // constructor's ApplyDefaults set.
        network.fillRate = 0.25;
        EXPECT_FALSE(AdSettings::Apply(c.file, network)) << c.logged;
        EXPECT_TRUE(log.Contains(c.logged)) << c.logged;
        EXPECT_EQ(network.fillRate, 0.25) << c.logged;
        EXPECT_EQ(ADDefine::AD_UNIT_REWARD, "dev-reward") << c.logged;
    }
    SimulatedAdNetworkSettings network;
    // The path is a macro that the build has to define.
    std::ifstream sample(VANTLE_AD_SAMPLE);
    std::stringstream text;
    text << sample.rdbuf();
    ASSERT_TRUE(AdSettings::ApplyText(text.str(), "sample", network));
    // The lengths are checked and not the texts, so the ids in the sample can change as long as
    // they keep their form.
    EXPECT_EQ(ADDefine::AD_APPID.size(), 14u);
    EXPECT_EQ(ADDefine::AD_APPKEY.size(), 32u);
    EXPECT_EQ(ADDefine::AD_UNIT_INT_RESUME, ADDefine::AD_UNIT_INT_NORMAL);
    EXPECT_EQ(network.failures.size(), 3u);
}

}  // namespace
