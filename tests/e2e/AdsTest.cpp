// Advertising in the built game, over the desktop companion layer's simulated network: the banner on the home and
// game screens, the native card on game over, the interstitial on the way home and what analytics heard.
#include "GameProcess.h"

#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

using e2e::Wait;
using e2e::Drawn;
using nlohmann::json;

// The analytics events of one service, in order.
std::vector<std::string> Events(const e2e::GameMachine& machine, const std::string& service) {
    // Reads the log as one JSON value per line and keeps the file's order, which the order checks
    // on the interstitial rely on.
    std::vector<std::string> events;
    std::istringstream lines(testsupport::ReadFileText(machine.Data() / "analytics.log"));
    for (std::string line; std::getline(lines, line);) {
        // With exceptions off, a line that does not parse becomes a discarded value, which is not
        // an object and so is skipped below.
        const json event = json::parse(line, nullptr, false);
        if (event.is_object() && event.value("service", "") == service) events.push_back(event.value("event", ""));
    }
    return events;
}

// A missing name gives events.size(), which is also a valid `from` that finds nothing. Searches
// can therefore be chained: once one step is missing, each later index is the size too.
std::size_t IndexOf(const std::vector<std::string>& events, const std::string& name, std::size_t from = 0) {
    for (std::size_t i = from; i < events.size(); ++i)
        if (events[i] == name) return i;
    return events.size();
}

class Ads : public ::testing::Test {
protected:
    // Plays the tutorial first, so that the tests' own runs on the same machine open on the home
    // screen. A fatal failure here keeps the test body from running.
    void SetUp() override {
        ASSERT_TRUE(e2e::FinishTutorial(machine_)) << testsupport::ReadFileText(machine_.At("tutorial.err"));
        // Set only after the tutorial run, which therefore does not see the sample settings.
        setenv("VANTLE_AD_SETTINGS", VANTLE_AD_SAMPLE, 1);
    }
    // The environment belongs to the whole test process, so the variable would otherwise leak into
    // later tests.
    void TearDown() override { unsetenv("VANTLE_AD_SETTINGS"); }

    // Declared before machine_, which is built from its path; members are initialised in this
    // order and destroyed in reverse.
    testsupport::TempDir dir_;
    e2e::GameMachine machine_{dir_.Path()};
};

TEST_F(Ads, AGameOverGoesHomeThroughTheStandInInterstitialWithBannersAndTheNativeCardOnTheWay) {
    // The script takes each dump while the state it proves is on screen: the interstitial is
    // dumped before its close button is tapped, and the home screen again only after startBtn is
    // back. Autoplay brings the game to its end without scripted moves.
    const e2e::GameResult run = machine_.Play(
        "ads",
        e2e::Until("startBtn") + e2e::Until("AdBanner") + Wait(0.3) + machine_.ShotLine("home_banner.png") +
            machine_.DumpLine("home.json") + "tap-node startBtn\n" + e2e::Until("pauseBtn") +
            e2e::Until("AdBanner") + Wait(0.3) + machine_.ShotLine("game_banner.png") +
            machine_.DumpLine("game.json") + e2e::Until("GameOverView", 300) + e2e::Until("AdNativeCard") +
            Wait(4) + machine_.ShotLine("gameover_card.png") + machine_.DumpLine("over.json") +
            "tap-node homeBtn\n" + e2e::Until("AdInterstitialClose") + Wait(0.3) +
            machine_.ShotLine("interstitial.png") + machine_.DumpLine("interstitial.json") +
            "tap-node AdInterstitialClose\n" + e2e::Until("startBtn") + Wait(1) + machine_.DumpLine("back_home.json"),
        {"--seed", "11", "--autoplay", "--lang", "ENGLISH", "--ads", "simulated"});
    // Checked before any dump is read, because a run that failed may not have written them all.
    ASSERT_EQ(run.status, 0) << run.errorText;

    const json home = machine_.Dump("home.json");
    EXPECT_EQ(home["stack"], json::array({"HomeView"}));
    EXPECT_TRUE(Drawn(home, "AdBanner"));
    EXPECT_TRUE(Drawn(machine_.Dump("game.json"), "AdBanner"));
    const json over = machine_.Dump("over.json");
    EXPECT_TRUE(Drawn(over, "AdNativeCard")) << over["nodes"];
    const json interstitial = machine_.Dump("interstitial.json");
    // homeBtn has been tapped by now, yet the game-over screen is still on top: going home happens
    // after the ad closes.
    EXPECT_EQ(interstitial["stack"].back(), "GameOverView") << "home waits for the ad";
    EXPECT_TRUE(Drawn(interstitial, "AdInterstitial"));
    const json back = machine_.Dump("back_home.json");
    EXPECT_EQ(back["stack"], json::array({"HomeView"}));
    EXPECT_FALSE(Drawn(back, "AdInterstitial"));
    for (const char* shot : {"home_banner.png", "game_banner.png", "gameover_card.png", "interstitial.png"})
        e2e::ExpectScreenshot(machine_.At(shot));

    // What analytics heard of the interstitial, in order, with each service's name for it.
    const std::vector<std::string> umeng = Events(machine_, "UMeng");
    // Each search starts where the previous one ended, so the four events must appear in this
    // order. Checking `show` alone is enough: if the response were missing, `response`, `require`
    // and `show` would all equal umeng.size().
    const std::size_t request = IndexOf(umeng, "AD_RequestINT_NORMAL");
    const std::size_t response = IndexOf(umeng, "AD_ResponseINT_NORMAL", request);
    const std::size_t require = IndexOf(umeng, "AD_RequireINT_NORMAL", response);
    const std::size_t show = IndexOf(umeng, "AD_ShowINT_NORMAL", require);
    EXPECT_LT(show, umeng.size()) << "request, response, require and show of the interstitial in that order";
    EXPECT_LT(IndexOf(umeng, "AD_ShowBANNER"), umeng.size());
    EXPECT_LT(IndexOf(umeng, "AD_ShowNATIVE_BIGCARD"), umeng.size());
    const std::vector<std::string> talkingData = Events(machine_, "TalkingData");
    EXPECT_LT(IndexOf(talkingData, "AD_ShowNONE"), talkingData.size()) << "the banner, as TalkingData names it";
    const std::string log = machine_.Log();
    // Carries the position of the last match forward, so a step logged before its predecessor does
    // not count. The assertion stops at the first step not found, and its message names it.
    std::size_t at = 0;
    for (const char* step : {"AD_Request", "AD_Response", "AD_Require", "AD_Show"}) {
        at = log.find(std::string("Corvan AD ") + step + " unit:3f2a9c71d04b5e", at);
        ASSERT_NE(at, std::string::npos) << step << " of the interstitial, after the steps before it, in the log";
    }
    EXPECT_NE(log.find("Corvan set IsShowing:False"), std::string::npos);
}

TEST_F(Ads, WithoutFillTheGamePlaysOnAndNothingWaits) {
    const e2e::GameResult run = machine_.Play(
        "nofill",
        e2e::Until("startBtn") + "tap-node settingBtn\n" + Wait(1) + machine_.DumpLine("settings.json") +
            "key back\n" + Wait(1) + "tap-node startBtn\n" + e2e::Until("pauseBtn") + Wait(2) +
            machine_.DumpLine("game.json"),
        {"--seed", "3", "--lang", "ENGLISH", "--ads", "none"});
    ASSERT_EQ(run.status, 0) << run.errorText;
    // Comparing the whole stack also proves that nothing else was opened above or below the
    // dialog.
    EXPECT_EQ(machine_.Dump("settings.json")["stack"], json::array({"HomeView", "SettingView"}))
        << "no interstitial: the dialog opens at once";
    EXPECT_EQ(machine_.Dump("game.json")["stack"], json::array({"GameView"}));
    EXPECT_FALSE(Drawn(machine_.Dump("game.json"), "AdBanner"));
    // Proves that a response was logged at all; without it the next check would also pass on a log
    // with no responses.
    EXPECT_NE(machine_.Log().find("AD_Response unit:b07d4e19c6a85f reason:"), std::string::npos);
    EXPECT_EQ(machine_.Log().find("reason:success"), std::string::npos) << "nothing ever fills";
}

TEST_F(Ads, AMissingOrBrokenSettingsFileIsLoggedAndTheGamePlaysWithDefaults) {
    // The text breaks off inside an array, so the file can be read but not parsed. The
    // missing.json of the other case is never created.
    testsupport::WriteFileText(machine_.At("broken.json"), "{\"units\": [");
    struct Case {
        const char* name;
        const char* file;
        const char* logged;
    };
    for (const Case& c : {Case{"missing", "missing.json", "ad settings: cannot read "},
                          Case{"broken", "broken.json", "broken.json is not usable"}}) {
        // The last argument allows overwriting; with 0 the sample path from SetUp would stay in
        // force. setenv copies the text, so the temporary path may go away afterwards.
        setenv("VANTLE_AD_SETTINGS", machine_.At(c.file).c_str(), 1);
        // The case name goes into the run and the dump file, so the second case cannot read the
        // first one's dump.
        const e2e::GameResult run = machine_.Play(
            c.name, e2e::Until("startBtn") + "tap-node startBtn\n" + e2e::Until("pauseBtn") + e2e::Until("AdBanner") +
                        machine_.DumpLine(std::string(c.name) + ".json"),
            {"--seed", "3", "--ads", "simulated"});
        ASSERT_EQ(run.status, 0) << c.name << ": " << run.errorText;
        const std::string log = machine_.Log();
        EXPECT_NE(log.find(c.logged), std::string::npos) << c.name;
        EXPECT_NE(log.find("development units and the simulated network's defaults"), std::string::npos) << c.name;
        EXPECT_NE(log.find("Corvan AD AD_Show unit:dev-banner"), std::string::npos) << c.name << ": the defaults serve";
        const json game = machine_.Dump(std::string(c.name) + ".json");
        EXPECT_EQ(game["stack"], json::array({"GameView"})) << c.name;
        // A drawn banner shows that play goes on with working ads, not merely that the problem was
        // logged.
        EXPECT_TRUE(Drawn(game, "AdBanner")) << c.name;
    }
}

}  // namespace
