// A player who has finished the tutorial: a whole seeded game played by the game itself (--autoplay) to its
// game-over dialog with a new record, home, a new game; then restarts of the game on the same data folder keep
// the best score and a setting changed in the settings dialog.
#include "GameProcess.h"

#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using e2e::Wait;
using nlohmann::json;

TEST(FullGame, AutoplayToANewRecordThenHomeAndANewGameAndTheBestSurvivesRestarts) {
    testsupport::TempDir dir;
    const e2e::GameMachine machine(dir.Path());
    ASSERT_TRUE(e2e::FinishTutorial(machine)) << testsupport::ReadFileText(machine.At("tutorial.err"));
    const int tutorialBest = e2e::StoredRecord(machine)["bestScore"].get<int>();

    // Seed 11 with the automatic play: a whole game of about a minute. The new-record banner stays over the
    // game-over dialog for three seconds.
    const e2e::GameResult game = machine.Play(
        "game",
        e2e::Until("startBtn") + machine.DumpLine("home0.json") + "tap-node startBtn\n" +
            e2e::Until("NewRecordView", 300) +
            machine.DumpLine("record.json") + machine.ShotLine("gameover_record.png") + Wait(4) +
            machine.DumpLine("over.json") + "tap-node homeBtn\n" + Wait(2) + machine.ShotLine("home.png") +
            machine.DumpLine("home.json") + "tap-node startBtn\n" + Wait(0.5) + machine.DumpLine("newgame.json"),
        {"--seed", "11", "--autoplay", "--lang", "ENGLISH"});
    ASSERT_EQ(game.status, 0) << game.errorText;

    const json home0 = machine.Dump("home0.json");
    EXPECT_EQ(home0["stack"], json::array({"HomeView"})) << "a player who finished the tutorial starts at home";
    EXPECT_EQ(home0["best"], tutorialBest);

    const json record = machine.Dump("record.json");
    EXPECT_EQ(record["state"], "LOSE");
    EXPECT_EQ(record["stack"], json::array({"GameView", "GameOverView", "NewRecordView"}));
    const int score = record["score"].get<int>();
    EXPECT_GT(score, tutorialBest) << "the game played itself";
    EXPECT_EQ(record["best"], score);
    EXPECT_TRUE(e2e::ShowsText(record, "New Record!")) << e2e::TextsOf(record);
    EXPECT_TRUE(e2e::ShowsText(record, std::to_string(score))) << e2e::TextsOf(record);
    e2e::ExpectScreenshot(machine.At("gameover_record.png"));

    const json over = machine.Dump("over.json");
    EXPECT_EQ(over["stack"], json::array({"GameView", "GameOverView"})) << "the banner has gone";
    EXPECT_TRUE(e2e::ShowsText(over, "Game Over")) << e2e::TextsOf(over);

    const json home = machine.Dump("home.json");
    EXPECT_EQ(home["stack"], json::array({"HomeView"}));
    EXPECT_TRUE(home["board"].is_null()) << "no puzzle on the home screen";
    EXPECT_TRUE(e2e::ShowsText(home, "Best: " + std::to_string(score))) << e2e::TextsOf(home);
    e2e::ExpectScreenshot(machine.At("home.png"));

    const json newGame = machine.Dump("newgame.json");
    EXPECT_EQ(newGame["state"], "PLAYING");
    EXPECT_EQ(newGame["stack"], json::array({"GameView"}));
    EXPECT_EQ(newGame["score"], 0);
    EXPECT_EQ(newGame["best"], score);
    EXPECT_EQ(newGame["board"].size(), 25u);
    EXPECT_EQ(e2e::StoredRecord(machine)["bestScore"], score);
    EXPECT_EQ(e2e::BrokenResourceLines(machine.Log()), "");

    // A restart, in Chinese and without the automatic play: the home screen shows the record; music off in the
    // settings dialog; a game started from there stays untouched (the automatic play was for that run only).
    const e2e::GameResult second = machine.Play(
        "second",
        e2e::Until("startBtn") + machine.DumpLine("home_zh.json") + machine.ShotLine("home_zh.png") +
            "tap-node settingBtn\n" + Wait(0.6) + "tap-node Music/Switch\n" + Wait(0.3) +
            machine.ShotLine("settings_music_off.png") + machine.DumpLine("settings.json") + "tap-node BtnClose\n" +
            Wait(0.6) + "tap-node startBtn\n" + Wait(3) + machine.DumpLine("untouched.json"),
        {"--seed", "12", "--lang", "zh_CN"});
    ASSERT_EQ(second.status, 0) << second.errorText;
    const json homeZh = machine.Dump("home_zh.json");
    EXPECT_EQ(homeZh["best"], score);
    EXPECT_TRUE(e2e::ShowsText(homeZh, "最高分：" + std::to_string(score))) << e2e::TextsOf(homeZh);
    e2e::ExpectScreenshot(machine.At("home_zh.png"));
    const json settings = machine.Dump("settings.json");
    EXPECT_TRUE(e2e::ShowsText(settings, "音乐")) << e2e::TextsOf(settings);
    e2e::ExpectScreenshot(machine.At("settings_music_off.png"));
    EXPECT_EQ(e2e::StoredSaveInt(machine, "sound_music"), 1) << "music muted";
    const json untouched = machine.Dump("untouched.json");
    EXPECT_EQ(untouched["state"], "PLAYING");
    EXPECT_EQ(untouched["score"], 0);
    EXPECT_EQ(untouched["best"], score);

    // Another restart: the music switch shows off (a tap on its "Off" picture fails unless that is the one
    // visible), and the tap turns the music back on.
    const e2e::GameResult third = machine.Play(
        "third", e2e::Until("settingBtn") + "tap-node settingBtn\n" + Wait(0.6) + "tap-node Music/Switch/Off\n" +
                     Wait(0.3) + machine.ShotLine("settings_music_on.png"),
        {"--seed", "13"});
    ASSERT_EQ(third.status, 0) << third.errorText;
    EXPECT_EQ(e2e::StoredSaveInt(machine, "sound_music"), 0);
    e2e::ExpectScreenshot(machine.At("settings_music_on.png"));
    EXPECT_EQ(e2e::StoredRecord(machine)["bestScore"], score);
}

// The back key on the home screen asks first; "Quit" ends the game there, the rest of the script unplayed, and
// what was played is kept.
TEST(FullGame, TheBackKeyAtHomeAsksAndQuitEndsTheGame) {
    testsupport::TempDir dir;
    const e2e::GameMachine machine(dir.Path());
    ASSERT_TRUE(e2e::FinishTutorial(machine)) << testsupport::ReadFileText(machine.At("tutorial.err"));
    const json best = e2e::StoredRecord(machine)["bestScore"];

    const e2e::GameResult run = machine.Play(
        "quit", e2e::Until("startBtn") + "key escape\n" + Wait(0.6) + machine.DumpLine("asked.json") +
                    "tap-node BtnOk\n" + Wait(1) + machine.DumpLine("never.json"),
        {"--seed", "3", "--lang", "ENGLISH"});
    ASSERT_EQ(run.status, 0) << run.errorText;
    const json asked = machine.Dump("asked.json");
    EXPECT_EQ(asked["stack"], json::array({"HomeView", "ExitAffirmView"}));
    EXPECT_TRUE(e2e::ShowsText(asked, "Are you sure you want to quit?")) << e2e::TextsOf(asked);
    EXPECT_FALSE(std::filesystem::exists(machine.At("never.json"))) << "the game ended at the tap";
    const json record = e2e::StoredRecord(machine);
    EXPECT_EQ(record["startAppCnt"], 2) << "this launch is stored";
    EXPECT_EQ(record["bestScore"], best);
    EXPECT_EQ(record["hasFinishTutorial"], true);
}

}  // namespace
