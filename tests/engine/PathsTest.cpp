/*
 * Checks how the config and data folders are derived from the XDG variables, HOME, the app folder
 * name and an override. All of these are process-wide, so the fixture sets a test name before each
 * test and puts the name, override and environment back afterwards. Folders are made under a
 * temporary root named after the process id.
 */
#include "engine/core/Paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

struct PathsTest : ::testing::Test {
    fs::path root = fs::temp_directory_path() / ("engine-paths-" + std::to_string(::getpid()));
    std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    // Read while the fixture is constructed, before SetUp changes the name, so TearDown can
    // restore it.
    std::string folder = engine::Paths::AppFolder();
    void SetUp() override {
        fs::remove_all(root);
        ASSERT_TRUE(engine::Paths::SetAppFolder("paths-test"));
    }
    void TearDown() override {
        engine::Paths::SetAppFolder(folder);
        engine::Paths::SetOverride({});
        unsetenv("XDG_CONFIG_HOME");
        unsetenv("XDG_DATA_HOME");
        setenv("HOME", home.c_str(), 1);
        fs::remove_all(root);
    }
};

TEST_F(PathsTest, XdgFoldersAreUsedAndCreatedPrivate) {
    setenv("XDG_CONFIG_HOME", (root / "cfg").c_str(), 1);
    setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
    EXPECT_EQ(engine::Paths::ConfigDir(), root / "cfg" / "paths-test");
    EXPECT_EQ(engine::Paths::DataDir(), root / "data" / "paths-test");
    EXPECT_TRUE(fs::is_directory(root / "data" / "paths-test"));
    // Mode 0700: no access for group or others.
    EXPECT_EQ(fs::status(root / "data" / "paths-test").permissions() & fs::perms::all, fs::perms::owner_all);
}

TEST_F(PathsTest, RelativeXdgValueIsIgnoredAsTheStandardAsks) {
    setenv("XDG_DATA_HOME", "relative/place", 1);
    // Points the fallback into the temporary root, so the test doesn't touch the real home folder.
    setenv("HOME", root.c_str(), 1);
    EXPECT_EQ(engine::Paths::DataDir(), root / ".local/share/paths-test");
}

TEST_F(PathsTest, UnusableFolderNamesAreRefusedAndTheOldNameKept) {
    setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
    // Joined to a base path, ".." would climb out of it and "/abs" would replace it altogether.
    for (const char* name : {"", ".", "..", "a/b", "/abs"}) {
        EXPECT_FALSE(engine::Paths::SetAppFolder(name)) << "'" << name << "'";
        EXPECT_EQ(engine::Paths::AppFolder(), "paths-test") << "after '" << name << "'";
    }
    EXPECT_EQ(engine::Paths::DataDir(), root / "data" / "paths-test");
}

TEST_F(PathsTest, OverrideMovesBoth) {
    // The override is used as it is, without the app folder name added.
    engine::Paths::SetOverride(root / "mine");
    EXPECT_EQ(engine::Paths::ConfigDir(), root / "mine");
    EXPECT_EQ(engine::Paths::DataDir(), root / "mine");
}

}  // namespace
