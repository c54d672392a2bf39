// Mistakes in the scripts that drive the built game: a bad line stops the run before the game starts; a command
// that finds nothing to act on stops it where it stands. Both name the line.
#include "GameProcess.h"

#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

TEST(ScriptErrors, ABadLineIsNamedAndNothingRuns) {
    struct Case {
        const char* script;
        const char* error;
    };
    const Case cases[] = {
        {"wait 1\ntap-node startBtn\nswipe 1 2\n", "line 3: unknown command 'swipe': swipe 1 2"},
        {"# fine\nwait 1\n\ntap 540\n", "line 4: tap takes two numbers, X and Y in design pixels: tap 540"},
        {"wait soon\n", "line 1: wait takes one number of seconds, 0 or more: wait soon"},
        {"board 10 10 12\n", "line 1: board takes the numbers of the cells, each 0 (empty) to 11: board 10 10 12"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.script);
        testsupport::TempDir dir;
        const e2e::GameMachine machine(dir.Path());
        const e2e::GameResult run = machine.Play("bad", test.script);
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.errorText.find(machine.At("bad.txt").string() + ": " + test.error), std::string::npos)
            << run.errorText;
        EXPECT_FALSE(std::filesystem::exists(machine.Data() / "vantle-puzzle.log")) << "the game did not start";
    }
}

TEST(ScriptErrors, ACommandThatFindsNothingStopsTheRunAndTheEndIsStillDumped) {
    struct Case {
        const char* script;
        const char* error;
    };
    const Case cases[] = {
        // The first-launch guide is showing, not the home screen.
        {"wait-for nextBtn 10\ntap-node settingBtn\n",
         "line 2: no visible node is named 'settingBtn': tap-node settingBtn"},
        // No puzzle before the game screen opens.
        {"wait-for nextBtn 10\ntap-cell 1 2\n", "line 2: there is no board: tap-cell 1 2"},
        {"wait-for passBtn 10\ntap-node passBtn\nwait 2\nboard 1 2\n",
         "line 4: the board has 25 cells, not 2: board 1 2"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.script);
        testsupport::TempDir dir;
        const e2e::GameMachine machine(dir.Path());
        const e2e::GameResult run = machine.Play("stops", test.script, {"--dump", machine.At("end.json").string()});
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.errorText.find(test.error), std::string::npos) << run.errorText;
        EXPECT_TRUE(machine.Dump("end.json").is_object()) << "the dump of the end is written for the bug report";
    }
}

}  // namespace
