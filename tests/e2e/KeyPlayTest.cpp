// Playing without a mouse in the built game: the guide and the guided first game with keys only (Tab and Enter on
// the guide's buttons, the arrows and Enter on the board), then the pause dialog opened and answered with Tab and
// Enter.
#include "GameProcess.h"

#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using e2e::Wait;
using nlohmann::json;

std::string Key(const char* name) { return std::string("key ") + name + "\n"; }
TEST(KeyPlay, TheTutorialAndThePauseDialogWithKeysOnly) {
    testsupport::TempDir dir;
    const e2e::GameMachine machine(dir.Path());
    const std::string script =
        e2e::Until("nextBtn") +
        // The first Tab shows the ring (on the skip button, first in reading order); the next one reaches "next".
        Key("tab") + Wait(0.1) + machine.ShotLine("keys-guide.png") + Key("tab") + Key("enter") + Wait(0.6) +
        Key("enter") + Wait(0.6) + machine.DumpLine("keys-guide3.json") +
        // On the last page "start" stands where "next" was and takes the focus.
        Key("enter") + Wait(2) + machine.DumpLine("keys-step0.json") +
        // The ring shows on the board's middle cell (2, 2); the six 1s are taken at (1, 2).
        Key("left") + Wait(0.1) + Key("left") + Wait(0.1) + Key("enter") + Wait(0.3) +
        machine.ShotLine("keys-selected.png") + machine.DumpLine("keys-selected.json") + Key("enter") + Wait(2.5) +
        // The 2s the merge made, taken at (0, 2).
        Key("left") + Wait(0.1) + Key("enter") + Wait(0.3) + Key("enter") + Wait(12) +
        machine.DumpLine("keys-played.json") +
        // Tab leaves the board for the buttons along the top: home, help, pause.
        Key("tab") + Key("tab") + Key("tab") + Wait(0.1) + machine.ShotLine("keys-pause-focus.png") + Key("enter") +
        Wait(0.8) + machine.ShotLine("keys-paused.png") + machine.DumpLine("keys-paused.json") +
        // The dialog's first button (continue) has the focus; Tab moves it to restart, then to home, which asks.
        Key("tab") + Key("tab") + Wait(0.1) + machine.ShotLine("keys-pause-home.png") + Key("enter") + Wait(0.8) +
        machine.DumpLine("keys-asked.json");
    const e2e::GameResult run = machine.Play("keys", script, {"--seed", "7", "--lang", "ENGLISH"});
    ASSERT_EQ(run.status, 0) << run.errorText;

    EXPECT_EQ(machine.Dump("keys-guide3.json")["stack"], json::array({"LaunchGuideView"}));
    EXPECT_EQ(machine.Dump("keys-step0.json")["tutorial"]["force"], true) << "the guided first game";
    const json selected = machine.Dump("keys-selected.json");
    EXPECT_EQ(selected["selected"].size(), 6u) << selected["selected"];
    const json played = machine.Dump("keys-played.json");
    EXPECT_EQ(played["tutorial"]["finished"], true) << played["tutorial"];
    EXPECT_EQ(played["state"], "PLAYING");
    EXPECT_EQ(machine.Dump("keys-paused.json")["stack"], json::array({"GameView", "PauseView"}));
    EXPECT_EQ(machine.Dump("keys-asked.json")["stack"], json::array({"GameView", "ExitAffirmView"}));
    for (const char* shot :
         {"keys-guide.png", "keys-selected.png", "keys-pause-focus.png", "keys-paused.png", "keys-pause-home.png"})
        e2e::ExpectScreenshot(machine.At(shot));
}

}  // namespace
