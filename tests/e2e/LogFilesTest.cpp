// The game's logs stay bounded: with a small rotation size (VANTLE_LOG_MAX_BYTES) a new player's first game
// rotates both the run's log and the analytics log, each keeping its older lines in ".1".
#include "GameProcess.h"

#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

TEST(LogFiles, TheRunsLogAndTheAnalyticsLogAreRotatedAtTheSizeLimit) {
    constexpr std::uintmax_t kLimit = 2000;
    testsupport::TempDir dir;
    const e2e::GameMachine machine(dir.Path());
    ::setenv("VANTLE_LOG_MAX_BYTES", std::to_string(kLimit).c_str(), 1);
    const bool played = e2e::FinishTutorial(machine);
    ::unsetenv("VANTLE_LOG_MAX_BYTES");
    ASSERT_TRUE(played) << testsupport::ReadFileText(machine.At("tutorial.err"));

    for (const char* name : {"vantle-puzzle.log", "analytics.log"}) {
        SCOPED_TRACE(name);
        const fs::path log = machine.Data() / name;
        const fs::path older = machine.Data() / (std::string(name) + ".1");
        ASSERT_TRUE(fs::exists(log));
        ASSERT_TRUE(fs::exists(older)) << "the run wrote more than the limit: it was rotated";
        // A file is rotated by the line that fills it, so it holds at most the limit and one line more.
        EXPECT_LT(fs::file_size(log), kLimit + 1000);
        EXPECT_LT(fs::file_size(older), kLimit + 1000);
        EXPECT_FALSE(fs::exists(machine.Data() / (std::string(name) + ".3")));
    }
}

}  // namespace
