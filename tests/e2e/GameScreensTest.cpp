// The game screen's dialogs in the built game: pause, continue and restart, the help pages, and the celebration
// of the first 11 of a game (from a test position of two 10s side by side).
#include "GameProcess.h"

#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using e2e::Wait;
using nlohmann::json;

// Each test gets a fixture of its own, so its player starts in an empty temporary folder with the
// tutorial already finished. A test then makes one run of the game: a single script taps through
// the dialogs and writes a dump at each point of interest, and the checks compare those dumps once
// the process has ended.
class GameScreens : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so no dialog is checked on a machine
    // whose tutorial is unfinished.
    void SetUp() override {
        ASSERT_TRUE(e2e::FinishTutorial(machine_)) << testsupport::ReadFileText(machine_.At("tutorial.err"));
    }

    // From the launch to a new game started on the home screen, its bricks landed, then `script`.
    e2e::GameResult PlayFromANewGame(const std::string& name, const std::string& script) const {
        // Until already adds 0.6 s after pauseBtn shows, so with the 1.5 s here the script proper
        // begins about 2.1 s after the game screen appears.
        const std::string start = e2e::Until("startBtn") + "tap-node startBtn\n" + e2e::Until("pauseBtn") + Wait(1.5);
        // The language is fixed because the tests look for English phrases such as "Paused" and
        // "How to Play".
        return machine_.Play(name, start + script, {"--seed", "5", "--lang", "ENGLISH"});
    }

    // Must stay declared before machine_, whose initializer calls dir_.Path(): members are built
    // in declaration order.
    testsupport::TempDir dir_;
    e2e::GameMachine machine_{dir_.Path()};
};

TEST_F(GameScreens, PauseHoldsTheGameAndContinueGoesOn) {
    const e2e::GameResult run = PlayFromANewGame(
        "pause", machine_.DumpLine("before.json") + "tap-node pauseBtn\n" + Wait(0.6) + machine_.ShotLine("pause.png") +
                     machine_.DumpLine("paused.json") + "tap-node continueBtn\n" + Wait(0.6) +
                     machine_.DumpLine("continued.json"));
    // Stops before the dumps are read, since a failed run may not have written them.
    ASSERT_EQ(run.status, 0) << run.errorText;

    const json before = machine_.Dump("before.json");
    const json paused = machine_.Dump("paused.json");
    EXPECT_EQ(paused["stack"], json::array({"GameView", "PauseView"}));
    // Compared with the dump taken just before pauseBtn was tapped, so a brick that moved under
    // the dialog would show.
    EXPECT_EQ(paused["board"], before["board"]);
    EXPECT_TRUE(e2e::ShowsText(paused, "Paused")) << e2e::TextsOf(paused);
    EXPECT_TRUE(e2e::ShowsText(paused, "Continue")) << e2e::TextsOf(paused);
    e2e::ExpectScreenshot(machine_.At("pause.png"));

    const json continued = machine_.Dump("continued.json");
    EXPECT_EQ(continued["stack"], json::array({"GameView"}));
    EXPECT_EQ(continued["state"], "PLAYING");
    EXPECT_EQ(continued["board"], before["board"]) << "nothing moved meanwhile";
    EXPECT_FALSE(e2e::ShowsText(continued, "Paused")) << e2e::TextsOf(continued);
}

TEST_F(GameScreens, RestartFromThePauseDialogDealsANewGame) {
    // Numbers run column by column from the bottom, so index = x * 5 + y. The first two are cells
    // (0, 0) and (0, 1), the only equal neighbours on this board.
    const std::string board = "board 1 1 2 3 4 2 3 4 5 1 3 4 5 1 2 4 5 1 2 3 5 1 2 3 4\n";
    // The first tap on a cell selects its group and the second merges it. The 2 s wait lets the
    // merge and the refill end before the score is dumped.
    const e2e::GameResult run = PlayFromANewGame(
        "restart", board + Wait(0.2) + "tap-cell 0 0\n" + Wait(0.2) + "tap-cell 0 0\n" + Wait(2) +
                       machine_.DumpLine("scored.json") + "tap-node pauseBtn\n" + Wait(0.6) +
                       "tap-node restartBtn\n" + Wait(2) + machine_.DumpLine("restarted.json"));
    ASSERT_EQ(run.status, 0) << run.errorText;

    const json scored = machine_.Dump("scored.json");
    // Without a score above zero here, the zero after the restart would prove nothing.
    EXPECT_GT(scored["score"].get<int>(), 0) << "the two 1s merged";
    const json restarted = machine_.Dump("restarted.json");
    EXPECT_EQ(restarted["stack"], json::array({"GameView"}));
    EXPECT_EQ(restarted["state"], "PLAYING");
    EXPECT_EQ(restarted["score"], 0);
    // A restart clears the score but keeps the best one.
    EXPECT_EQ(restarted["best"], scored["best"]);
    EXPECT_EQ(restarted["board"].size(), 25u);
    EXPECT_NE(restarted["board"], scored["board"]) << "a new board was dealt";
}

TEST_F(GameScreens, HelpPagesTurnAndClose) {
    // Four taps on "right" lead from page 1 to page 5. Page 3 is passed without a dump, so
    // help4.json follows two taps after help2.json.
    const e2e::GameResult run = PlayFromANewGame(
        "help", "tap-node helpBtn\n" + Wait(0.6) + machine_.ShotLine("help1.png") + machine_.DumpLine("help1.json") +
                    "tap-node right\n" + Wait(0.6) + machine_.DumpLine("help2.json") + "tap-node right\n" + Wait(0.6) +
                    "tap-node right\n" + Wait(0.6) + machine_.ShotLine("help4.png") +
                    machine_.DumpLine("help4.json") + "tap-node right\n" + Wait(0.6) + machine_.ShotLine("help5.png") +
                    machine_.DumpLine("help5.json") + "tap-node closeBtn\n" + Wait(0.6) +
                    machine_.DumpLine("closed.json"));
    ASSERT_EQ(run.status, 0) << run.errorText;

    const json help1 = machine_.Dump("help1.json");
    EXPECT_EQ(help1["stack"], json::array({"GameView", "HelpView"}));
    EXPECT_TRUE(e2e::ShowsText(help1, "How to Play")) << e2e::TextsOf(help1);
    const json help2 = machine_.Dump("help2.json");
    const json help4 = machine_.Dump("help4.json");
    EXPECT_NE(help2["texts"], help1["texts"]) << "the next page says something else";
    EXPECT_NE(help4["texts"], help2["texts"]);
    EXPECT_TRUE(e2e::ShowsText(help4, "The game ends when")) << e2e::TextsOf(help4);
    const json help5 = machine_.Dump("help5.json");
    EXPECT_TRUE(e2e::ShowsText(help5, "A magnet takes every brick of the lowest number")) << e2e::TextsOf(help5);
    e2e::ExpectScreenshot(machine_.At("help1.png"));
    e2e::ExpectScreenshot(machine_.At("help4.png"));
    e2e::ExpectScreenshot(machine_.At("help5.png"));
    EXPECT_EQ(machine_.Dump("closed.json")["stack"], json::array({"GameView"}));
}

TEST_F(GameScreens, TheFirstElevenIsCelebrated) {
    // Two 10s in the bottom-left corner, and groups of small numbers to go on with.
    const std::string board = "board 10 10 1 1 2 3 3 1 1 2 3 2 1 1 2 1 2 2 3 3 4 3 1 3 3\n";
    // Tapping (0, 0) twice merges the 10s at (0, 0) and (0, 1). The celebration is awaited by its
    // node, for at most 5 s, because it opens only after the merge.
    const e2e::GameResult run = PlayFromANewGame(
        "eleven", board + Wait(0.2) + machine_.DumpLine("position.json") + "tap-cell 0 0\n" + Wait(0.2) +
                      "tap-cell 0 0\n" + e2e::Until("CompetedMergeView", 5) + Wait(1) +
                      machine_.ShotLine("eleven.png") + machine_.DumpLine("eleven.json") + "tap-node btnCenter\n" +
                      Wait(2) + machine_.DumpLine("after.json"));
    ASSERT_EQ(run.status, 0) << run.errorText;

    // Shows that the board line took effect before the taps, so the 11 checked below comes from
    // these two 10s.
    const json position = machine_.Dump("position.json");
    EXPECT_EQ(position["board"][0], 10);
    EXPECT_EQ(position["board"][1], 10);
    const json eleven = machine_.Dump("eleven.json");
    EXPECT_EQ(eleven["stack"], json::array({"GameView", "CompetedMergeView"}));
    // The merged brick stands in the tapped cell, (0, 0), which is index 0.
    EXPECT_EQ(eleven["board"][0], 11);
    EXPECT_GT(eleven["score"].get<int>(), 0);
    EXPECT_TRUE(e2e::ShowsText(eleven, "11")) << e2e::TextsOf(eleven);
    e2e::ExpectScreenshot(machine_.At("eleven.png"));

    // Going on: the 11 leaves the board and the game continues from there.
    const json after = machine_.Dump("after.json");
    EXPECT_EQ(after["stack"], json::array({"GameView"}));
    EXPECT_EQ(after["state"], "PLAYING");
    // Looks at the whole board, not just index 0, because bricks may have fallen or been refilled
    // once the 11 was gone.
    for (const json& number : after["board"]) EXPECT_LT(number.get<int>(), 11) << after["board"];
    EXPECT_GE(after["score"].get<int>(), eleven["score"].get<int>());
    EXPECT_EQ(e2e::BrokenResourceLines(machine_.Log()), "");
}

}  // namespace
