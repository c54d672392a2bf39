/*
 * Runs the preference store against real files in a temporary folder and checks both what its
 * getters return and the exact JSON it writes. Most tests set values on a store, flush it, and
 * then read the file or open a second store on the same path, which stands for the next run. The
 * last test goes through the process-wide instance instead, so the fixture has to put that
 * instance back after each test.
 */
#include "config/SystemPrefs.h"

#include "TestSupport.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "util/AtomicFile.h"

#include <gtest/gtest.h>

namespace {

using namespace config_test;
using engine::LogCapture;
using engine::LogLevel;

struct SystemPrefsTest : ::testing::Test {
    TempFolder folder;
    // Must stay below `folder`: members are initialised in declaration order, and this path is
    // built from the folder's.
    fs::path file = folder.path / "systemPrefs.json";
    LogCapture log;

    void TearDown() override {
        // The override is cleared before the reload, so that the shared instance does not read
        // from this test's folder again.
        engine::Paths::SetOverride({});
        SystemPrefs::Instance().Reload();
    }
};

TEST_F(SystemPrefsTest, FlushedValuesReadBackInTheNextRun) {
    SystemPrefs prefs(file);
    prefs.SetString("KEY_VESKOUSERINFO", R"({"token":"t","totalCash":0})");
    prefs.SetInt("Sfx", 0);
    prefs.SetInt("IsTutorial", 100);
    prefs.SetFloat("volume", 0.8f);
    ASSERT_TRUE(prefs.Flush());
    // The text is compact, with sections and keys in alphabetical order whatever the order of the
    // setters. 0.8f must come out as 0.8, not as its widened value 0.800000011920929.
    EXPECT_EQ(ReadFileText(file), R"({"float":{"volume":0.8},"int":{"IsTutorial":100,"Sfx":0},)"
                              R"("string":{"KEY_VESKOUSERINFO":"{\"token\":\"t\",\"totalCash\":0}"}})");
    EXPECT_EQ(ModeOf(file), AtomicFile::PrivateMode);

    SystemPrefs next(file);
    EXPECT_EQ(next.GetString("KEY_VESKOUSERINFO"), R"({"token":"t","totalCash":0})");
    EXPECT_EQ(next.GetInt("Sfx", 1), 0);
    EXPECT_EQ(next.GetInt("IsTutorial"), 100);
    EXPECT_EQ(next.GetFloat("volume"), 0.8f);
    EXPECT_EQ(log.Count(LogLevel::Warning, "") + log.Count(LogLevel::Error, ""), 0u);
}

TEST_F(SystemPrefsTest, WhatIsNotFlushedStaysInMemory) {
    SystemPrefs prefs(file);
    prefs.SetInt("KEY_SHAKE_SWITCH", 0);
    EXPECT_EQ(prefs.GetInt("KEY_SHAKE_SWITCH", 1), 0);
    EXPECT_FALSE(fs::exists(file));
    // Reload goes back to the file, which does not exist, so the 0 is dropped and the caller's
    // default 1 comes back.
    prefs.Reload();
    EXPECT_EQ(prefs.GetInt("KEY_SHAKE_SWITCH", 1), 1);
}

TEST_F(SystemPrefsTest, DefaultsTypesAndDeletion) {
    SystemPrefs prefs(file);
    EXPECT_EQ(prefs.GetString("KEY_VESKOBATTLEINFO", ""), "");
    EXPECT_EQ(prefs.GetInt("Sfx", 1), 1);
    EXPECT_FALSE(prefs.HasKey("Sfx"));

    prefs.SetString("mixed", "text");
    EXPECT_EQ(prefs.GetInt("mixed", -1), -1);  // another type reads as absent
    EXPECT_EQ(prefs.GetFloat("mixed", 2.5f), 2.5f);
    prefs.SetInt("mixed", 3);  // a key holds one value
    EXPECT_EQ(prefs.GetString("mixed", "none"), "none");
    EXPECT_EQ(prefs.GetInt("mixed"), 3);

    prefs.SetInt("gone", 1);
    // Puts the key on disk first; otherwise the check in a new store below would pass even if
    // deletion never reached the file.
    prefs.Flush();
    prefs.DeleteKey("gone");
    EXPECT_FALSE(prefs.HasKey("gone"));
    prefs.Flush();
    EXPECT_FALSE(SystemPrefs(file).HasKey("gone"));
    prefs.DeleteAll();
    prefs.Flush();
    EXPECT_EQ(ReadFileText(file), R"({"float":{},"int":{},"string":{}})");
}

TEST_F(SystemPrefsTest, FlushWritesOnlyWhenSomethingChanged) {
    SystemPrefs prefs(file);
    prefs.SetInt("Sfx", 1);
    prefs.Flush();
    // With the file removed, its return would give away a needless write.
    fs::remove(file);
    prefs.SetInt("Sfx", 1);  // the same value again
    EXPECT_TRUE(prefs.Flush());
    EXPECT_FALSE(fs::exists(file));
    prefs.SetInt("Sfx", 0);
    EXPECT_TRUE(prefs.Flush());
    EXPECT_TRUE(fs::exists(file));
}

TEST_F(SystemPrefsTest, AFailedFlushIsReportedAndTriedAgain) {
    fs::path inner = folder.path / "inner";
    fs::create_directory(inner);
    SystemPrefs prefs(inner / "systemPrefs.json");
    prefs.SetInt("Sfx", 0);
    // Without its parent folder the file cannot be written.
    fs::remove_all(inner);
    EXPECT_FALSE(prefs.Flush());
    EXPECT_EQ(log.Count(LogLevel::Error, "cannot write " + (inner / "systemPrefs.json").string()), 1u);
    EXPECT_EQ(prefs.GetInt("Sfx", 1), 0);
    fs::create_directory(inner);
    // No setter runs in between, so this write shows that the failed flush left the change
    // pending.
    EXPECT_TRUE(prefs.Flush());
    EXPECT_EQ(SystemPrefs(inner / "systemPrefs.json").GetInt("Sfx", 1), 0);
}

TEST_F(SystemPrefsTest, AFileThatCannotBeParsedIsKeptAsideAndWrongEntriesAreLeftOut) {
    WriteFileText(file, R"({"int":{"Sfx":0,)");
    SystemPrefs broken(file);
    // The cut-off text does contain Sfx 0, but nothing is taken from a file that fails to parse.
    EXPECT_EQ(broken.GetInt("Sfx", 1), 1);
    std::vector<fs::path> kept = FilesStartingWith(folder.path, "systemPrefs.json.corrupt-");
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(ReadFileText(kept[0]), R"({"int":{"Sfx":0,)");
    EXPECT_EQ(log.Count(LogLevel::Error, "kept it as " + kept[0].string()), 1u);

    const std::string shapes = R"({"string":{"a":"x","b":1},"int":{"a":2,"c":1.5,"d":7},"float":[1],"other":{}})";
    WriteFileText(file, shapes);
    log.Clear();
    SystemPrefs partly(file);
    EXPECT_EQ(partly.GetString("a"), "x");
    EXPECT_EQ(partly.GetInt("d"), 7);
    EXPECT_FALSE(partly.HasKey("b"));
    EXPECT_FALSE(partly.HasKey("c"));
    // The five are string "b" (a number), int "c" (1.5), int "a" (already held as a string),
    // "float" (an array) and "other" (no such section).
    EXPECT_EQ(log.Count(LogLevel::Warning, "left out"), 5u);
    // This file parses, so its copy gets another suffix than a corrupt one and holds the full
    // original text, left-out entries included.
    std::vector<fs::path> copies = FilesStartingWith(folder.path, "systemPrefs.json.invalid-");
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(ReadFileText(copies[0]), shapes);
}

TEST_F(SystemPrefsTest, TheGamesStoreLivesInTheConfigFolder) {
    engine::Paths::SetOverride(folder.path / "config");
    SystemPrefs& prefs = SystemPrefs::Instance();
    // An earlier test's TearDown may already have created the instance with another path, so it
    // has to load again under the override.
    prefs.Reload();
    prefs.SetInt("KEY_SHAKE_SWITCH", 0);
    ASSERT_TRUE(prefs.Flush());
    EXPECT_EQ(prefs.FilePath(), folder.path / "config" / "systemPrefs.json");
    EXPECT_EQ(ReadFileText(folder.path / "config" / "systemPrefs.json"), R"({"float":{},"int":{"KEY_SHAKE_SWITCH":0},"string":{}})");
}

}  // namespace
