/*
 * Checks the engine's log through its two outputs: captures that collect lines in memory while
 * they live, and a text file that is rotated at a size limit. The log is reached through static
 * calls, so the open file, the echo to stderr and the name of the size variable are shared by the
 * whole process. The tests that write a file therefore close it before reading it back and then
 * turn the echo on again.
 */
#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>
#include <unistd.h>

namespace {

TEST(Log, CaptureSeesLinesWithTheirLevels) {
    engine::LogCapture capture;
    engine::Log::Info("merge done");
    engine::Log::Warning("slow frame");
    engine::Log::Error("Load ui asset object failure: View/Nope");
    // Stops the test here on a wrong count, since the next line indexes the third entry.
    ASSERT_EQ(capture.Lines().size(), 3u);
    EXPECT_EQ(capture.Lines()[2].level, engine::LogLevel::Error);
    // The text matches as a part of the message, which goes on with the asset's name; the next
    // check shows that the level must match too.
    EXPECT_EQ(capture.Count(engine::LogLevel::Error, "Load ui asset object failure:"), 1u);
    EXPECT_EQ(capture.Count(engine::LogLevel::Info, "Load ui asset"), 0u);
}

TEST(Log, NestedCapturesSeeOnlyTheirOwnLifetime) {
    engine::LogCapture outer;
    engine::Log::Info("before");
    {
        engine::LogCapture inner;
        engine::Log::Info("during");
        EXPECT_FALSE(inner.Contains("before"));
        EXPECT_TRUE(inner.Contains("during"));
    }
    engine::Log::Info("after");
    // The outer capture goes on collecting while the inner one lives: before, during and after
    // make three.
    EXPECT_EQ(outer.Lines().size(), 3u);
}

TEST(Log, FileGetsEveryLineFromEveryThread) {
    auto path = std::filesystem::temp_directory_path() / ("vantle-log-" + std::to_string(::getpid()) + ".txt");
    std::filesystem::remove(path);
    ASSERT_TRUE(engine::Log::OpenFile(path));
    engine::Log::SetEchoToStderr(false);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([] {
            for (int i = 0; i < 100; ++i) engine::Log::Info("line from a worker");
        });
    // Every worker must be done before the file closes, or lines could miss it and the count fall
    // short of 4 × 100.
    for (auto& thread : threads) thread.join();
    engine::Log::CloseFile();
    engine::Log::SetEchoToStderr(true);

    std::ifstream in(path);
    std::string line;
    int count = 0;
    while (std::getline(in, line)) {
        // Comparing the whole line also catches two threads' output mixed within one line.
        EXPECT_EQ(line, "[info] line from a worker");
        ++count;
    }
    EXPECT_EQ(count, 400);
    // Mode 0600: only the owner may read or write the log.
    EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    std::filesystem::remove(path);
}

TEST(Log, AFullFileIsRotatedKeepingTwoOldOnesAndTheNewestLines) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("vantle-log-rotate-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::filesystem::path path = folder / "game.log";
    // The limit is in the environment from before the file opens until after it closes.
    engine::SetLogRotationVariable("ENGINE_TEST_LOG_MAX_BYTES");
    ::setenv("ENGINE_TEST_LOG_MAX_BYTES", "100", 1);
    ASSERT_TRUE(engine::Log::OpenFile(path));
    engine::Log::SetEchoToStderr(false);
    for (int i = 10; i < 40; ++i) engine::Log::Info("line " + std::to_string(i));  // 15 bytes each
    engine::Log::CloseFile();
    engine::Log::SetEchoToStderr(true);
    ::unsetenv("ENGINE_TEST_LOG_MAX_BYTES");

    const auto read = [](const std::filesystem::path& file) {
        std::ifstream in(file);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    };
    // Each file holds the lines that brought it to 100 bytes: seven of 15.
    std::vector<std::string> all;
    for (const char* name : {"game.log.2", "game.log.1", "game.log"}) {
        const std::filesystem::path file = folder / name;
        ASSERT_TRUE(std::filesystem::exists(file)) << name;
        EXPECT_LE(std::filesystem::file_size(file), 105u) << name;
        for (const std::string& line : read(file)) all.push_back(line);
    }
    EXPECT_FALSE(std::filesystem::exists(folder / "game.log.3"));
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all.back(), "[info] line 39");
    // Comparing as text works because every number has two digits; a repeated line would fail too.
    for (std::size_t i = 1; i < all.size(); ++i) EXPECT_LT(all[i - 1], all[i]) << "in order, none lost between files";
    EXPECT_EQ(all.size(), 7u + 7u + 2u);
    std::filesystem::remove_all(folder);
}

TEST(Log, TheRotationSizeComesFromTheEnvironmentWhenItIsAPositiveNumber) {
    // A null value stands for an unset variable. "12k" must give the default of 5 MiB, not 12, so
    // the whole text has to be a number.
    const struct {
        const char* value;
        std::uintmax_t bytes;
    } cases[] = {{nullptr, 5u << 20}, {"2048", 2048}, {"0", 5u << 20}, {"-5", 5u << 20}, {"12k", 5u << 20}};
    constexpr const char* kVariable = "ENGINE_TEST_LOG_MAX_BYTES";
    ::setenv(kVariable, "2048", 1);
    // The variable already holds 2048 here, so getting the default shows that an empty name leaves
    // it unread.
    engine::SetLogRotationVariable("");
    EXPECT_EQ(engine::LogRotationBytes(), 5u << 20) << "no variable named: the default";
    engine::SetLogRotationVariable(kVariable);
    for (const auto& test : cases) {
        if (test.value) ::setenv(kVariable, test.value, 1);
        else ::unsetenv(kVariable);
        EXPECT_EQ(engine::LogRotationBytes(), test.bytes) << (test.value ? test.value : "unset");
    }
    ::unsetenv(kVariable);
}

}  // namespace
