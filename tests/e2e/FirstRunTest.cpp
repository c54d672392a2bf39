// A new player's first run of the built game: the launch screen, the first-launch guide, the guided first game
// with both forced merges and the closing texts, then normal play, and what the game stored for next time.
#include "GameProcess.h"

#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using nlohmann::json;

// The tutorial board (layout array, cell (x, y) at x * 5 + y) with the six 1s around cell (1, 2).
const json kTutorialBoard = json::array({1, 3, 1, 1, 2, 3, 3, 1, 1, 2, 3, 2, 1, 1, 2, 1, 2, 2, 3, 3, 4, 3, 1, 3, 3});

bool HasCell(const json& cells, int x, int y) {
    return cells.is_array() && std::find(cells.begin(), cells.end(), json::array({x, y})) != cells.end();
}

// The very first frame is the launch art (no empty page before it), and nothing on it is in another language than
// the player's: the loading line waits for the language table instead of showing its Chinese key.
TEST(FirstRun, TheFirstFrameIsTheLaunchArtInThePlayersLanguage) {
    struct Case {
        const char* lang;
        const char* loading;
    };
    for (const Case& c : {Case{"ENGLISH", "Loading"}, Case{"CHINESESIMPLIFIED", "加载中"}}) {
        SCOPED_TRACE(c.lang);
        testsupport::TempDir dir;
        const e2e::GameMachine machine(dir.Path());
        const std::string script = "wait 0.016\n" + machine.ShotLine("frame1.png") + machine.DumpLine("frame1.json") +
                                   "wait 0.3\n" + machine.DumpLine("later.json");
        const e2e::GameResult run = machine.Play("first-frame", script, {"--dt", "0.016", "--lang", c.lang});
        ASSERT_EQ(run.status, 0) << run.errorText;
        e2e::ExpectScreenshot(machine.At("frame1.png"));
        const json first = machine.Dump("frame1.json");
        EXPECT_TRUE(e2e::ShowsText(first, "0%")) << e2e::TextsOf(first);
        for (const json& text : first["texts"]) {
            if (std::string(c.lang) == "ENGLISH") {
                EXPECT_EQ(text.get<std::string>().find("加载中"), std::string::npos) << e2e::TextsOf(first);
            }
        }
        EXPECT_TRUE(e2e::ShowsText(machine.Dump("later.json"), c.loading)) << e2e::TextsOf(machine.Dump("later.json"));
    }
}

TEST(FirstRun, LaunchGuideTutorialThenNormalPlayAndTheFlagIsStored) {
    testsupport::TempDir dir;
    const e2e::GameMachine machine(dir.Path());
    const e2e::GameResult run =
        machine.Play("first", e2e::FirstRunScript(machine), {"--seed", "7", "--lang", "ENGLISH"});
    ASSERT_EQ(run.status, 0) << run.errorText;

    // The launch screen counts up while it loads; nothing of the game is open yet.
    const json launch = machine.Dump("launch.json");
    EXPECT_EQ(launch["state"], "MENU");
    EXPECT_TRUE(launch["board"].is_null());
    EXPECT_TRUE(e2e::ShowsText(launch, "%")) << e2e::TextsOf(launch);
    e2e::ExpectScreenshot(machine.At("launch.png"));

    // A new player is shown the guide, one page after the other; the last page starts the game.
    const json guide1 = machine.Dump("guide1.json");
    EXPECT_EQ(guide1["stack"], json::array({"LaunchGuideView"}));
    EXPECT_TRUE(e2e::ShowsText(guide1, "Tap to Select")) << e2e::TextsOf(guide1);
    EXPECT_TRUE(e2e::ShowsText(machine.Dump("guide2.json"), "Tap Again to Merge"))
        << e2e::TextsOf(machine.Dump("guide2.json"));
    const json guide3 = machine.Dump("guide3.json");
    EXPECT_TRUE(e2e::ShowsText(guide3, "Reach 11!")) << e2e::TextsOf(guide3);
    e2e::ExpectScreenshot(machine.At("guide1.png"));
    e2e::ExpectScreenshot(machine.At("guide3.png"));

    // The guided game: the tutorial board, the first step shown, taps forced onto the 1s.
    const json step0 = machine.Dump("step0.json");
    EXPECT_EQ(step0["state"], "PLAYING");
    EXPECT_EQ(step0["stack"], json::array({"GameView"}));
    EXPECT_EQ(step0["board"], kTutorialBoard);
    EXPECT_EQ(step0["score"], 0);
    EXPECT_EQ(step0["tutorial"], (json{{"finished", false}, {"force", true}, {"step", 1}}));
    EXPECT_TRUE(e2e::ShowsText(step0, "Tap the connected matching numbers")) << e2e::TextsOf(step0);
    e2e::ExpectScreenshot(machine.At("step0.png"));

    // First forced merge: a tap highlights the six 1s, the second merges them into a 2 at the tapped cell.
    const json selected = machine.Dump("selected.json");
    EXPECT_EQ(selected["selected"].size(), 6u) << selected["selected"];
    EXPECT_TRUE(HasCell(selected["selected"], 1, 2));
    EXPECT_EQ(selected["board"], kTutorialBoard) << "a first tap only highlights";
    EXPECT_TRUE(e2e::ShowsText(selected, "Selected!")) << e2e::TextsOf(selected);
    e2e::ExpectScreenshot(machine.At("selected.png"));

    const json merged1 = machine.Dump("merged1.json");
    EXPECT_EQ(merged1["board"][1 * 5 + 2], 2);
    EXPECT_GT(merged1["score"].get<int>(), 0);
    EXPECT_EQ(merged1["tutorial"]["force"], true);
    EXPECT_TRUE(e2e::ShowsText(merged1, "Your turn: tap the connected 2s")) << e2e::TextsOf(merged1);

    // Second forced merge on the 2s; then the board is the player's.
    const json selected2 = machine.Dump("selected2.json");
    EXPECT_TRUE(HasCell(selected2["selected"], 0, 2));
    for (const json& cell : selected2["selected"])
        EXPECT_EQ(selected2["board"][cell[0].get<int>() * 5 + cell[1].get<int>()], 2) << cell;

    // The four closing texts, one after the other, then the tutorial is finished.
    const char* const closing[] = {"Excellent!", "Every merge scores", "The game ends when no matching",
                                   "Now go for 11!"};
    for (int i = 0; i < 4; ++i) {
        const json dump = machine.Dump("closing" + std::to_string(i + 1) + ".json");
        EXPECT_TRUE(e2e::ShowsText(dump, closing[i])) << i << ": " << e2e::TextsOf(dump);
        EXPECT_EQ(dump["tutorial"]["finished"], false) << i;
        EXPECT_EQ(dump["tutorial"]["force"], false) << i;
    }
    const json played = machine.Dump("played.json");
    EXPECT_EQ(played["tutorial"]["finished"], true);
    EXPECT_EQ(played["state"], "PLAYING");
    EXPECT_GT(played["score"].get<int>(), merged1["score"].get<int>());
    EXPECT_EQ(played["best"], played["score"]);
    EXPECT_TRUE(e2e::ShowsText(played, "Tap two or more matching neighbours")) << e2e::TextsOf(played);
    const std::string log = played["log"].dump();
    EXPECT_NE(log.find("完成引导."), std::string::npos) << "the tutorial's end is logged";
    EXPECT_NE(log.find("play audio bgm"), std::string::npos) << "the music was started";
    e2e::ExpectScreenshot(machine.At("played.png"));

    // Every component the templates name is known, and every picture and node they refer to is there.
    EXPECT_EQ(e2e::BrokenResourceLines(machine.Log()), "");

    // Stored for the next run: the record, and the system preferences' tutorial mark.
    const json record = e2e::StoredRecord(machine);
    ASSERT_TRUE(record.is_object()) << testsupport::ReadFileText(machine.Data() / "prefsData.txt");
    EXPECT_EQ(record["hasFinishTutorial"], true);
    EXPECT_EQ(record["bestScore"], played["best"]);
    EXPECT_EQ(e2e::StoredSystemInt(machine, "IsTutorial"), 100);
}

// The game as the run command starts it, in a window (the test's video driver draws nowhere), in real time: it
// reaches the first-launch guide and pictures it.
TEST(FirstRun, TheWindowedGameOpensAtTheLaunchScene) {
    testsupport::TempDir dir;
    const e2e::GameMachine machine(dir.Path());
    const e2e::GameResult run = machine.Start("window", {"--quit-after", "6", "--screenshot",
                                                          machine.At("window_guide.png").string(), "--dump",
                                                          machine.At("window.json").string()});
    ASSERT_EQ(run.status, 0) << run.errorText;
    EXPECT_EQ(machine.Dump("window.json")["stack"], nlohmann::json::array({"LaunchGuideView"}));
    const std::string log = machine.Log();
    EXPECT_NE(log.find("Launch: 初始化完成,等待进入游戏 100%"), std::string::npos) << log;
    EXPECT_EQ(e2e::BrokenResourceLines(log), "");
    e2e::ExpectScreenshot(machine.At("window_guide.png"), 540, 960);
}

// "Skip" on the first guide page goes to the guided game all the same.
TEST(FirstRun, SkippingTheGuideStillStartsTheTutorial) {
    testsupport::TempDir dir;
    const e2e::GameMachine machine(dir.Path());
    const e2e::GameResult run = machine.Play(
        "skip", e2e::Until("passBtn") + "tap-node passBtn\nwait 2\n" +
                    machine.DumpLine("game.json"),
        {"--seed", "7"});
    ASSERT_EQ(run.status, 0) << run.errorText;
    const json game = machine.Dump("game.json");
    EXPECT_EQ(game["stack"], json::array({"GameView"}));
    EXPECT_EQ(game["board"], kTutorialBoard);
    EXPECT_EQ(game["tutorial"]["force"], true);
}

}  // namespace

// F11 (and Alt+Enter) puts the window to full screen and back, and the next start remembers the choice.
TEST(DesktopWindow, FullScreenOnF11IsRememberedForTheNextStart) {
    testsupport::TempDir dir;
    const e2e::GameMachine machine(dir.Path());
    const auto start = [&](const std::string& name, const std::string& keys) {
        const std::filesystem::path script = machine.At(name + ".txt");
        testsupport::WriteFileText(script, "wait 1\n" + keys + "wait 0.5\n" + machine.ShotLine(name + ".png"));
        return machine.Start(name, {"--script", script.string(), "--lang", "ENGLISH"});
    };
    ASSERT_EQ(start("window", "").status, 0);
    e2e::ExpectScreenshot(machine.At("window.png"), 540, 960);
    ASSERT_EQ(start("full", "key F11\n").status, 0);
    EXPECT_EQ(e2e::StoredSystemInt(machine, "Fullscreen"), 1);
    ASSERT_EQ(start("again", "").status, 0);
    const auto size = [&](const std::string& png) { return e2e::PictureSize(machine.At(png)); };
    EXPECT_NE(size("again.png"), size("window.png")) << "the next start opened full screen";
    EXPECT_EQ(size("again.png"), size("full.png"));
    ASSERT_EQ(start("back", "key F11\n").status, 0);
    EXPECT_EQ(e2e::StoredSystemInt(machine, "Fullscreen"), 0);
    ASSERT_EQ(start("windowed", "").status, 0);
    EXPECT_EQ(size("windowed.png"), size("window.png")) << "and a window again after that";
}
