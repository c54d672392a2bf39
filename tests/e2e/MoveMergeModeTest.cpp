// The second mode in the built game: from the home screen's button to the move-and-merge board, a move that
// merges four 2s into an 8, a move that finds no path, the stored progress, and back home; in both languages.
#include "GameProcess.h"

#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using e2e::Wait;
using nlohmann::json;

// The "board" line of a layout: four... cells given as (x, y, number), the rest empty.
std::string BoardLine(const std::vector<std::vector<int>>& bricks) {
    std::vector<int> numbers(25, 0);
    for (const auto& brick : bricks) numbers[static_cast<std::size_t>(brick[0] * 5 + brick[1])] = brick[2];
    std::string line = "board";
    for (const int number : numbers) line += " " + std::to_string(number);
    return line + "\n";
}

struct Language {
    const char* name;
    const char* mode;     // the home screen's button
    const char* noPath;   // the warning
};

class MoveMergeMode : public ::testing::TestWithParam<Language> {
protected:
    void SetUp() override {
        ASSERT_TRUE(e2e::FinishTutorial(machine_)) << testsupport::ReadFileText(machine_.At("tutorial.err"));
    }
    testsupport::TempDir dir_;
    e2e::GameMachine machine_{dir_.Path()};
};

TEST_P(MoveMergeMode, PlaysFromTheHomeScreenAndGoesBack) {
    const Language& language = GetParam();
    const std::string tag = std::string("-") + language.name;
    // Three 2s in an L, a fourth far away; the top-left corner walled off by a 4 and an 8.
    const std::string board = BoardLine({{0, 1, 2}, {0, 0, 2}, {1, 0, 2}, {4, 4, 2}, {0, 3, 4}, {1, 4, 8}});
    const std::string script =
        e2e::Until("modeBtn") + machine_.DumpLine("home.json") + machine_.ShotLine("mm-home" + tag + ".png") +
        "tap-node modeBtn\n" + e2e::Until("restartBtn") + machine_.DumpLine("started.json") +
        machine_.ShotLine("mm-start" + tag + ".png") + board + Wait(0.2) + "tap-cell 4 4\n" + Wait(0.2) +
        machine_.ShotLine("mm-picked" + tag + ".png") + "tap-cell 2 0\n" + Wait(2) +
        machine_.DumpLine("merged.json") + machine_.ShotLine("mm-merged" + tag + ".png") + "tap-cell 2 0\n" +
        Wait(0.2) + "tap-cell 0 4\n" + Wait(0.3) + machine_.DumpLine("nopath.json") +
        machine_.ShotLine("mm-nopath" + tag + ".png") + Wait(1.5) + "tap-node homeBtn\n" + e2e::Until("startBtn") +
        machine_.DumpLine("back.json");
    const e2e::GameResult run = machine_.Play("mode" + tag, script, {"--seed", "5", "--lang", language.name});
    ASSERT_EQ(run.status, 0) << run.errorText;
    EXPECT_EQ(e2e::BrokenResourceLines(machine_.Log()), "");

    EXPECT_TRUE(e2e::ShowsText(machine_.Dump("home.json"), language.mode)) << e2e::TextsOf(machine_.Dump("home.json"));
    const json started = machine_.Dump("started.json");
    EXPECT_EQ(started["stack"], json::array()) << "the mode is a scene of its own";
    const json merged = machine_.Dump("merged.json");
    EXPECT_TRUE(e2e::ShowsText(merged, "8")) << e2e::TextsOf(merged);
    EXPECT_TRUE(e2e::ShowsText(machine_.Dump("nopath.json"), language.noPath)) << e2e::TextsOf(machine_.Dump("nopath.json"));
    EXPECT_EQ(machine_.Dump("back.json")["stack"], json::array({"HomeView"}));

    const json prefs = json::parse(testsupport::ReadFileText(machine_.Data() / "systemPrefs.json"), nullptr, false);
    ASSERT_TRUE(prefs.is_object()) << "no system preferences";
    json progress;
    for (const auto& [kind, values] : prefs.items()) {
        if (values.is_object() && values.contains("UserProgress"))
            progress = json::parse(values["UserProgress"].get<std::string>(), nullptr, false);
    }
    ASSERT_TRUE(progress.is_object()) << prefs.dump();
    EXPECT_EQ(progress["gameStates"]["MoveMerge"]["topScore"], 8);

    for (const char* shot : {"mm-home", "mm-start", "mm-picked", "mm-merged", "mm-nopath"})
        e2e::ExpectScreenshot(machine_.At(std::string(shot) + tag + ".png"));
}

INSTANTIATE_TEST_SUITE_P(Languages, MoveMergeMode,
                         ::testing::Values(Language{"ENGLISH", "Move & Merge", "No way through!"},
                                           Language{"CHINESESIMPLIFIED", "移动合成", "过不去！"}),
                         [](const ::testing::TestParamInfo<Language>& info) { return std::string(info.param.name); });

}  // namespace
