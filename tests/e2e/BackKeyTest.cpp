// The back key (Escape, the phone's back key) in the built game: it goes to the top-most dialog first, one press
// acts once, and a dialog opened over a paused game comes in and answers although play is frozen.
#include "GameProcess.h"

#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using e2e::Wait;
using nlohmann::json;

bool ShowsNode(const json& dump, const std::string& name) {
    for (const json& node : dump["nodes"])
        if (node == name) return true;
    return false;
}

class BackKey : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(e2e::FinishTutorial(machine_)) << testsupport::ReadFileText(machine_.At("tutorial.err"));
    }

    e2e::GameResult Play(const std::string& name, const std::string& script) const {
        return machine_.Play(name, e2e::Until("startBtn") + script, {"--seed", "5", "--lang", "ENGLISH"});
    }
    static std::string StartGame() { return "tap-node startBtn\n" + e2e::Until("pauseBtn") + Wait(1.5); }

    testsupport::TempDir dir_;
    e2e::GameMachine machine_{dir_.Path()};
};

// Over the pause dialog, which holds the game clock, the back key opens the exit confirmation: it comes in, shows,
// and answers; pressed again it answers "stay" and the pause dialog is back.
TEST_F(BackKey, OverThePausedGameTheConfirmationShowsAndAnswers) {
    const e2e::GameResult run =
        Play("pause-back", StartGame() + "tap-node pauseBtn\n" + Wait(0.6) + "key back\n" + Wait(0.6) +
                               machine_.ShotLine("pause_back.png") + machine_.DumpLine("asked.json") + "key back\n" +
                               Wait(0.6) + machine_.DumpLine("stayed.json") + "key back\n" + Wait(0.6) +
                               "tap-node BtnOk\n" + e2e::Until("startBtn") + machine_.DumpLine("home.json"));
    ASSERT_EQ(run.status, 0) << run.errorText;

    const json asked = machine_.Dump("asked.json");
    EXPECT_EQ(asked["stack"], json::array({"GameView", "PauseView", "ExitAffirmView"}));
    EXPECT_EQ(asked["timeScale"], 0.0) << "the pause dialog still holds the game";
    EXPECT_TRUE(ShowsNode(asked, "BtnOk")) << asked["nodes"];
    EXPECT_TRUE(e2e::ShowsText(asked, "Keep Playing") || e2e::ShowsText(asked, "Continue")) << e2e::TextsOf(asked);
    e2e::ExpectScreenshot(machine_.At("pause_back.png"));

    EXPECT_EQ(machine_.Dump("stayed.json")["stack"], json::array({"GameView", "PauseView"}));
    EXPECT_EQ(machine_.Dump("home.json")["stack"], json::array({"HomeView"})) << "its confirm button took it home";
}

// Help and settings close; an open exit confirmation closes; nothing below a dialog acts on the same press.
TEST_F(BackKey, DialogsCloseAndTheConfirmationAnswers) {
    const e2e::GameResult run = Play(
        "dialogs-back", "tap-node settingBtn\n" + Wait(0.6) + machine_.DumpLine("settings.json") + "key back\n" +
                            Wait(0.6) + machine_.DumpLine("settings_closed.json") + "key back\n" + Wait(0.6) +
                            machine_.DumpLine("home_asked.json") + "key back\n" + Wait(0.6) +
                            machine_.DumpLine("home_stayed.json") + StartGame() + "tap-node helpBtn\n" + Wait(0.6) +
                            machine_.DumpLine("help.json") + "key back\n" + Wait(0.6) +
                            machine_.DumpLine("help_closed.json"));
    ASSERT_EQ(run.status, 0) << run.errorText;
    EXPECT_EQ(machine_.Dump("settings.json")["stack"], json::array({"HomeView", "SettingView"}));
    EXPECT_EQ(machine_.Dump("settings_closed.json")["stack"], json::array({"HomeView"}));
    EXPECT_EQ(machine_.Dump("home_asked.json")["stack"], json::array({"HomeView", "ExitAffirmView"}));
    EXPECT_EQ(machine_.Dump("home_stayed.json")["stack"], json::array({"HomeView"}));
    EXPECT_EQ(machine_.Dump("help.json")["stack"], json::array({"GameView", "HelpView"}));
    EXPECT_EQ(machine_.Dump("help_closed.json")["stack"], json::array({"GameView"}));
}

// During the celebration of the first 11 the back key goes on with the game, and afterwards the game screen's back
// key still asks (nothing was left waiting for an answer that could not come).
TEST_F(BackKey, TheCelebrationGoesOnAndTheGameScreensBackKeyStillAsks) {
    const std::string board = "board 10 10 1 1 2 3 3 1 1 2 3 2 1 1 2 1 2 2 3 3 4 3 1 3 3\n";
    const e2e::GameResult run = Play(
        "eleven-back", StartGame() + board + Wait(0.2) + "tap-cell 0 0\n" + Wait(0.2) + "tap-cell 0 0\n" +
                           e2e::Until("CompetedMergeView", 5) + Wait(1) + "key back\n" + Wait(2) +
                           machine_.DumpLine("went_on.json") + "key back\n" + Wait(0.6) +
                           machine_.DumpLine("asked.json"));
    ASSERT_EQ(run.status, 0) << run.errorText;
    const json wentOn = machine_.Dump("went_on.json");
    EXPECT_EQ(wentOn["stack"], json::array({"GameView"}));
    EXPECT_EQ(wentOn["state"], "PLAYING");
    EXPECT_EQ(machine_.Dump("asked.json")["stack"], json::array({"GameView", "ExitAffirmView"}));
}

}  // namespace

// A new player's guide: the back key asks whether to quit, and answers itself when pressed again.
TEST(BackKeyOnTheGuide, AsksWhetherToQuitAndBackAgainStays) {
    testsupport::TempDir dir;
    const e2e::GameMachine machine(dir.Path());
    const e2e::GameResult run = machine.Play(
        "guide-back", e2e::Until("passBtn") + "key back\n" + "wait 0.6\n" + machine.DumpLine("asked.json") +
                          "key back\n" + "wait 0.6\n" + machine.DumpLine("stayed.json"),
        {"--seed", "5", "--lang", "ENGLISH"});
    ASSERT_EQ(run.status, 0) << run.errorText;
    EXPECT_EQ(machine.Dump("asked.json")["stack"], json::array({"LaunchGuideView", "ExitAffirmView"}));
    EXPECT_EQ(machine.Dump("stayed.json")["stack"], json::array({"LaunchGuideView"}));
}
