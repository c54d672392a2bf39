// The built game run headless on the puzzle test scene with scripts, as bug reports and the end-to-end tests
// run it.
#include "support/TestFiles.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

struct RunResult {
    // Stays -1 unless the command ended by exiting. Exit codes run from 0 to 255, so it can't be
    // mistaken for one.
    int status = -1;
    std::string stderrText;
};

// Binary mode keeps the bytes of a PNG as they are. A file that can't be opened gives an empty
// text and no error.
std::string Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Drives the game from outside: a script and options go in, and an exit code, stderr and dump
// files come out. The temporary folder belongs to the test, not to the run, so several runs in one
// test share the data folder, and each one replaces the script and the stderr file of the last.
class GameRun : public ::testing::Test {
protected:
    // Runs the game headless with a fresh data folder, the script `source` and `extra` arguments.
    RunResult Run(const std::string& source, const std::vector<std::string>& extra) {
        const fs::path script = dir_.Path() / "run.txt";
        std::ofstream(script) << source;
        // Paths stand in single quotes so that the shell neither splits nor expands them. A path
        // or extra argument must not hold a single quote itself, as that would end the quoting.
        std::string command = "'" VANTLE_GAME_BINARY "' --headless --seed 7 --data-dir '" +
                              (dir_.Path() / "data").string() + "' --script '" + script.string() + "'";
        for (const std::string& arg : extra) command += " '" + arg + "'";
        const fs::path errors = dir_.Path() / "stderr.txt";
        command += " 2>'" + errors.string() + "' >/dev/null";
        RunResult result;
        const int raw = std::system(command.c_str());
        // std::system returns a wait status, not the exit code, which has to be taken out of it.
        // If the shell was ended by a signal there is no code, and -1 is given.
        result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        result.stderrText = Read(errors);
        return result;
    }
    fs::path At(const char* name) const { return dir_.Path() / name; }
    // Throws if the file is missing or broken, because an empty text is not JSON; the test then
    // fails at this point.
    json Dump(const char* name) const { return json::parse(Read(At(name))); }

    testsupport::TempDir dir_;
};

// A fresh player gets the tutorial board: the guide points at the six 1s around cell (1, 2).
TEST_F(GameRun, TwoTapsOnAGroupSelectThenMerge) {
    // Both taps hit the same cell: the first selects the group and the second merges it. The state
    // is dumped before the taps, between them and, through --dump, at the end of the run, so each
    // step can be compared with the one before.
    const RunResult run = Run("# the guided first merge\n"
                              "wait 1\n"
                              "dump " + At("before.json").string() + "\n"
                              "tap-cell 1 2\n"
                              "wait 0.2\n"
                              "dump " + At("selected.json").string() + "\n"
                              "tap-cell 1 2\n"
                              "wait 2\n"
                              "screenshot " + At("merged.png").string() + "\n",
                              {"--scene", "PuzzleTest", "--dump", At("end.json").string()});
    ASSERT_EQ(run.status, 0) << run.stderrText;

    const json before = Dump("before.json");
    EXPECT_EQ(before["state"], "PLAYING");
    EXPECT_EQ(before["score"], 0);
    ASSERT_TRUE(before["board"].is_array());
    ASSERT_EQ(before["board"].size(), 25u);
    // The board is a flat list in which cell (x, y) stands at x * 5 + y, so cell (1, 2) is entry
    // 7.
    EXPECT_EQ(before["board"][1 * 5 + 2], 1);
    EXPECT_EQ(before["selected"], json::array());
    EXPECT_EQ(before["tutorial"]["finished"], false);
    EXPECT_EQ(before["tutorial"]["force"], true);

    const json selected = Dump("selected.json");
    EXPECT_EQ(selected["board"], before["board"]) << "a first tap only highlights";
    EXPECT_EQ(selected["score"], 0);
    ASSERT_TRUE(selected["selected"].is_array());
    EXPECT_GE(selected["selected"].size(), 2u);
    // Each selected cell is an [x, y] pair. Looked up in the earlier board, it must have held a 1:
    // [1, 2] leads to entry 7 again.
    for (const json& cell : selected["selected"]) {
        const int x = cell[0], y = cell[1];
        EXPECT_EQ(before["board"][static_cast<std::size_t>(x * 5 + y)], 1) << cell;
    }
    // The group must include the tapped cell itself, not just neighbours with the same number.
    EXPECT_NE(std::find(selected["selected"].begin(), selected["selected"].end(), json::array({1, 2})),
              selected["selected"].end());

    const json end = Dump("end.json");
    EXPECT_GT(end["score"].get<int>(), 0);
    // This is the first run in a new data folder, so there is no earlier best score to beat.
    EXPECT_EQ(end["best"], end["score"]);
    EXPECT_EQ(end["board"][1 * 5 + 2], 2) << "the tapped brick became a 2";
    EXPECT_EQ(end["selected"], json::array());
    EXPECT_EQ(end["tutorial"]["step"], 3);
    ASSERT_TRUE(end["texts"].is_array());
    EXPECT_FALSE(end["texts"].empty()) << "the guide line is on screen";
    ASSERT_TRUE(end["log"].is_array());
    // The seed is the 7 that Run puts into every command. The log is turned into one text, so the
    // line may stand at any place in it.
    EXPECT_NE(end["log"].dump().find("headless host open, random seed 7"), std::string::npos);

    const std::string png = Read(At("merged.png"));
    ASSERT_GT(png.size(), 8u);
    // A PNG begins with an eight-byte signature, and its bytes 1 to 3 spell the name. The size
    // check above makes sure that something follows the signature.
    EXPECT_EQ(png.substr(1, 3), "PNG");
}

TEST_F(GameRun, ABadLineStopsTheRunBeforeItStarts) {
    const RunResult run = Run("wait 1\ndump " + At("never.json").string() + "\nfly 3 4\n", {"--scene", "PuzzleTest"});
    // A script that can't be read as commands ends with 2; a command that fails while the game
    // runs ends with 1, as in the next test.
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.stderrText.find("line 3: unknown command 'fly': fly 3 4"), std::string::npos) << run.stderrText;
    EXPECT_FALSE(fs::exists(At("never.json"))) << "nothing ran";
}

TEST_F(GameRun, TapsThatFindNothingStopTheRunNamingTheLine) {
    struct Case {
        std::vector<std::string> args;
        const char* script;
        const char* error;
    };
    const Case cases[] = {
        {{}, "wait 0.1\ntap-cell 0 0\n", "line 2: there is no board: tap-cell 0 0"},
        {{"--scene", "PuzzleTest"}, "wait 0.5\ntap-cell 5 0\n", "line 2: the board has 5 columns and 5 rows"},
        {{"--scene", "PuzzleTest"}, "tap-node NoSuchNode\n", "line 1: no visible node is named 'NoSuchNode'"},
        {{"--scene", "PuzzleTest"}, "wait 0.5\ntap-node ComboBox\n", "line 2: no visible node is named 'ComboBox'"},
        {{"--scene", "PuzzleTest"}, "wait 0.5\ntap-node Image\n", "visible nodes are named 'Image': tap-node Image"},
        {{"--scene", "PuzzleTest"}, "wait 0.5\ntap-node Nowhere/Image\n", "no visible node is named 'Nowhere/Image'"},
        {{"--scene", "PuzzleTest"}, "wait 0.5\nboard 1 2 3\n", "line 2: the board has 25 cells, not 3: board 1 2 3"},
        {{}, "board 1 2 3\n", "line 1: there is no board: board 1 2 3"},
        {{"--scene", "PuzzleTest"}, "wait-for Nothing 0.5\n",
         "line 1: no visible node is named 'Nothing' after 0.5 s: wait-for Nothing 0.5"},
    };
    for (const Case& test : cases) {
        std::vector<std::string> args = test.args;
        args.push_back("--dump");
        args.push_back(At("after.json").string());
        const RunResult run = Run(test.script, args);
        EXPECT_EQ(run.status, 1) << test.script;
        EXPECT_NE(run.stderrText.find(test.error), std::string::npos) << run.stderrText;
        // The dump of the end is still written, for the bug report.
        const json after = Dump("after.json");
        // Without a board these entries are null, not empty lists, so a reader can tell "no board"
        // from "nothing selected".
        if (test.args.empty()) {
            EXPECT_TRUE(after["board"].is_null());
            EXPECT_TRUE(after["selected"].is_null());
            EXPECT_TRUE(after["tutorial"]["step"].is_null());
        }
    }
}

// A test position replaces the bricks on screen; the next merge plays on it.
TEST_F(GameRun, BoardSetsUpATestPosition) {
    std::string layout;
    // Gives 1 2 3 4 5 five times over. With cells numbered x * 5 + y, the number depends on y
    // alone: cell 7 is (1, 2) and gets 7 % 5 + 1 = 3.
    for (int cell = 0; cell < 25; ++cell) layout += " " + std::to_string(cell % 5 + 1);
    const RunResult run = Run("wait 1\nboard" + layout + "\nwait 0.1\n", {"--scene", "PuzzleTest", "--dump",
                                                                         At("end.json").string()});
    ASSERT_EQ(run.status, 0) << run.stderrText;
    json expected = json::array();
    for (int cell = 0; cell < 25; ++cell) expected.push_back(cell % 5 + 1);
    const json end = Dump("end.json");
    // The dump must list the numbers in the order in which the board command took them.
    EXPECT_EQ(end["board"], expected);
    EXPECT_EQ(end["selected"], json::array());
}

TEST_F(GameRun, LangChoosesTheLanguageOfTheTexts) {
    const struct {
        const char* lang;
        const char* guide;  // the first guide line of the tutorial
    } cases[] = {
        {"ENGLISH", "Tap the connected matching numbers to select them"},
        {"zh_CN", "点击相连的相同数字，选中它们"},
    };
    for (const auto& test : cases) {
        // Both runs use one data folder, so the second language must also take effect in a folder
        // that an earlier run has used.
        const RunResult run = Run("wait 0.5\n", {"--scene", "PuzzleTest", "--lang", test.lang, "--dump",
                                                  At("texts.json").string()});
        ASSERT_EQ(run.status, 0) << run.stderrText;
        // Compares the whole list, so the guide line must be the one text reported half a second
        // into the run.
        EXPECT_EQ(Dump("texts.json")["texts"], json::array({test.guide})) << test.lang;
    }
}

// The dump tells the clock's scale, the sound switches and the clips started since the dump before, and names the
// nodes on screen; `background` sends the game away for wall-clock seconds and back; `--pace real` keeps game time
// to the wall clock.
TEST_F(GameRun, DumpsTellTheClockTheSoundAndTheNodesAndTheGameGoesAwayAndComesBack) {
    // The steady clock can't jump when the system time is changed during the run.
    const auto started = std::chrono::steady_clock::now();
    // Here the two taps follow each other with no wait between them, and they must still select
    // and then merge.
    const RunResult run = Run("wait 1\n"
                              "dump " + At("before.json").string() + "\n"
                              "tap-cell 1 2\n"
                              "tap-cell 1 2\n"
                              "wait 1\n"
                              "dump " + At("merged.json").string() + "\n"
                              "dump " + At("again.json").string() + "\n"
                              "background 0.5\n"
                              "wait 0.1\n",
                              {"--scene", "PuzzleTest", "--pace", "real", "--dump", At("end.json").string()});
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    ASSERT_EQ(run.status, 0) << run.stderrText;
    // The waits add up to 1 + 1 + 0.1 = 2.1 s and the time away to 0.5 s, so 2.6 s in all;
    // starting the game only adds to that. At the default pace the waits would not be held to the
    // wall clock.
    EXPECT_GE(seconds, 2.5) << "two seconds of frames at the wall clock's pace and half a second away";

    const json before = Dump("before.json");
    EXPECT_EQ(before["timeScale"], 1.0);
    EXPECT_EQ(before["audio"]["sound"], true);
    EXPECT_EQ(before["audio"]["music"], true);
    ASSERT_TRUE(before["nodes"].is_array());
    EXPECT_NE(std::find(before["nodes"].begin(), before["nodes"].end(), "Board"), before["nodes"].end())
        << before["nodes"];
    const json merged = Dump("merged.json");
    ASSERT_TRUE(merged["audio"]["played"].is_array());
    EXPECT_FALSE(merged["audio"]["played"].empty()) << "the merge sounded";
    // This dump follows the one before directly. A clip is reported in one dump only, so the list
    // is empty again.
    EXPECT_EQ(Dump("again.json")["audio"]["played"], json::array()) << "nothing new since the last dump";
    EXPECT_EQ(Dump("end.json")["state"], "PLAYING") << "back from the background, the game goes on";
}

TEST_F(GameRun, UnknownSceneIsNamed) {
    // The option takes the bare name, and the error gives it with "Scene/" in front.
    const RunResult run = Run("wait 0.1\n", {"--scene", "NoSuchScene"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.stderrText.find("Scene/NoSuchScene"), std::string::npos) << run.stderrText;
}

}  // namespace
