// A writer killed at any moment leaves the save file holding exactly the old or the new document.

#include "config/SaveFileStore.h"

#include "TestSupport.h"
#include "engine/core/Log.h"
#include "util/AtomicFile.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <poll.h>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace config_test;

// Two documents of different sizes, so a torn write could not pass for either.
void FillSmall(SaveFileStore& store) {
    store.Set("lang", "en");
    store.Set<int32_t>("sound_music", 0);
    store.Set<bool>("enable_push", false);
    store.Set("user_GamePrefs", std::string());
}

void FillLarge(SaveFileStore& store) {
    store.Set("lang", "zh");
    store.Set<int32_t>("sound_music", 1);
    store.Set<bool>("enable_push", true);
    store.Set("user_GamePrefs", std::string(20'000, 'r'));  // many write(2) calls' worth
}

std::string DocumentOf(void (*fill)(SaveFileStore&)) {
    SaveFileStore store(fs::path("/nonexistent/prefsData.txt"));
    fill(store);
    return store.DocumentText();
}

// The child: rewrite the file for ever, alternating the documents; one byte on `ready` after the first save.
[[noreturn]] void RewriteForever(const fs::path& file, int ready) {
    engine::Log::SetEchoToStderr(false);
    SaveFileStore store(file);
    store.Init();
    FillLarge(store);
    store.Save();
    char byte = 1;
    if (::write(ready, &byte, 1) != 1) ::_exit(2);
    for (bool large = false;; large = !large) {
        large ? FillLarge(store) : FillSmall(store);
        if (!store.Save()) ::_exit(3);
    }
}

TEST(CrashSafetyTest, AWriterKilledAtRandomMomentsLeavesTheOldOrTheNewDocument) {
    TempFolder folder;
    const fs::path file = folder.path / "prefsData.txt";
    const std::string small = DocumentOf(FillSmall);
    const std::string large = DocumentOf(FillLarge);
    ASSERT_NE(small.size(), large.size());
    {
        SaveFileStore store(file);
        store.Init();
        FillSmall(store);
        ASSERT_TRUE(store.Save());
    }

    std::mt19937 random(20240501);
    std::uniform_int_distribution<int> pause(0, 3000);  // microseconds
    int sawSmall = 0, sawLarge = 0, leftTemporaries = 0;
    const int rounds = 300;
    for (int round = 0; round < rounds; ++round) {
        int pipeEnds[2];
        ASSERT_EQ(::pipe(pipeEnds), 0);
        std::fflush(nullptr);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(pipeEnds[0]);
            RewriteForever(file, pipeEnds[1]);
        }
        ::close(pipeEnds[1]);
        pollfd ready{pipeEnds[0], POLLIN, 0};
        char byte = 0;
        bool started = ::poll(&ready, 1, 10'000) == 1 && ::read(pipeEnds[0], &byte, 1) == 1;
        ::close(pipeEnds[0]);
        ::usleep(useconds_t(pause(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(started) << "round " << round << ": the writer did not start";
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "round " << round << ": the writer stopped by itself, status " << status;

        leftTemporaries += int(FilesStartingWith(folder.path, AtomicFile::TemporaryPrefix(file)).size());
        const std::string text = ReadFileText(file);
        ASSERT_TRUE(text == small || text == large)
            << "round " << round << ": the file is neither document (" << text.size() << " bytes)";
        (text == small ? sawSmall : sawLarge)++;

        // The next run opens it cleanly, and sees that document's values.
        engine::LogCapture log;
        SaveFileStore reopened(file);
        ASSERT_TRUE(reopened.Init()) << "round " << round;
        EXPECT_EQ(reopened.Get("lang", ""), text == small ? "en" : "zh");
        EXPECT_EQ(log.Count(engine::LogLevel::Error, ""), 0u);
    }
    // Opening the file cleared what killed writers left behind.
    EXPECT_TRUE(FilesStartingWith(folder.path, AtomicFile::TemporaryPrefix(file)).empty());
    EXPECT_EQ(sawSmall + sawLarge, rounds);
    std::printf("[          ] %d rounds: %d small, %d large, %d kills left a temporary file\n", rounds, sawSmall,
                sawLarge, leftTemporaries);
}

}  // namespace
