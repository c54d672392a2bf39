#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace {

TEST(Log, CaptureSeesLinesWithTheirLevels) {
    engine::LogCapture capture;
    engine::Log::Info("merge done");
    engine::Log::Warning("slow frame");
    engine::Log::Error("Load ui asset object failure: View/Nope");
    ASSERT_EQ(capture.Lines().size(), 3u);
    EXPECT_EQ(capture.Lines()[2].level, engine::LogLevel::Error);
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
    for (auto& thread : threads) thread.join();
    engine::Log::CloseFile();
    engine::Log::SetEchoToStderr(true);

    std::ifstream in(path);
    std::string line;
    int count = 0;
    while (std::getline(in, line)) {
        EXPECT_EQ(line, "[info] line from a worker");
        ++count;
    }
    EXPECT_EQ(count, 400);
    EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    std::filesystem::remove(path);
}

}  // namespace
