// How a run ends without a quit from the player: SIGHUP and SIGTERM store the record and the settings as a quit
// does, and a game killed outright (SIGKILL) on its game-over screen keeps the new best score it had just set.
#include "GameProcess.h"

#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <csignal>
#include <ostream>
#include <string>

namespace {

using nlohmann::json;

// Long enough that only the signal ends it.
constexpr const char* kWaitForever = "wait 100000\n";

struct QuitSignal {
    int signal;
    const char* name;
};

void PrintTo(const QuitSignal& quit, std::ostream* out) { *out << quit.name; }

class QuitOnSignal : public ::testing::TestWithParam<QuitSignal> {};

TEST_P(QuitOnSignal, StoresTheRecordAndClosesTheLog) {
    const QuitSignal& quit = GetParam();
    testsupport::TempDir dir;
    const e2e::GameMachine machine(dir.Path());
    ASSERT_TRUE(e2e::FinishTutorial(machine)) << testsupport::ReadFileText(machine.At("tutorial.err"));
    const int launches = e2e::StoredRecord(machine)["startAppCnt"].get<int>();

    // Every launch counts itself in the record, which only a save puts on disk.
    const int pid = machine.Begin("run", e2e::Until("startBtn") + machine.DumpLine("home.json") + kWaitForever);
    ASSERT_GT(pid, 0);
    const bool home = machine.AwaitDump("home.json");
    ::kill(pid, quit.signal);
    const e2e::GameResult run = machine.Finish("run", pid);
    ASSERT_TRUE(home) << run.errorText;

    EXPECT_EQ(run.signal, 0) << quit.name << " ended the game before it could save";
    EXPECT_EQ(run.status, 0) << run.errorText;
    EXPECT_EQ(e2e::StoredRecord(machine)["startAppCnt"], launches + 1) << quit.name << ": the record was not stored";
    EXPECT_NE(machine.Log().find(std::string("quitting on ") + quit.name), std::string::npos) << machine.Log();
}

INSTANTIATE_TEST_SUITE_P(EndOfRun, QuitOnSignal,
                         ::testing::Values(QuitSignal{SIGHUP, "SIGHUP"}, QuitSignal{SIGTERM, "SIGTERM"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(EndOfRun, AGameKilledOnItsGameOverScreenKeepsTheNewBest) {
    testsupport::TempDir dir;
    const e2e::GameMachine machine(dir.Path());
    ASSERT_TRUE(e2e::FinishTutorial(machine)) << testsupport::ReadFileText(machine.At("tutorial.err"));
    const int tutorialBest = e2e::StoredRecord(machine)["bestScore"].get<int>();

    // Seed 11 plays itself to a new record (see FullGameTest).
    const int pid = machine.Begin("game",
                                  e2e::Until("startBtn") + "tap-node startBtn\nwait-for GameOverView 300\n" +
                                      machine.DumpLine("over.json") + kWaitForever,
                                  {"--seed", "11", "--autoplay"});
    ASSERT_GT(pid, 0);
    const bool over = machine.AwaitDump("over.json", 300);
    ::kill(pid, SIGKILL);
    const e2e::GameResult run = machine.Finish("game", pid);
    ASSERT_TRUE(over) << run.errorText;
    EXPECT_EQ(run.signal, SIGKILL);

    const json dump = machine.Dump("over.json");
    const int best = dump["best"].get<int>();
    ASSERT_GT(best, tutorialBest) << "the game set a new best";
    EXPECT_EQ(e2e::StoredRecord(machine)["bestScore"], best);
}

}  // namespace
