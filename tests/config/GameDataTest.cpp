/*
 * Exercises GameData, the player record that is kept as JSON text under one key of SaveFileStore,
 * through launches, changes and saves in a temporary folder. A value passes through three stages:
 * the live record, the store's memory after SaveData(false), and the file after SaveData(true).
 * Tests tell these apart by reading the file with a second store, and they imitate a restart by
 * clearing the JSON cache and the static GameData state before loading again. The later tests feed
 * in damaged records and check what is salvaged and what is copied aside.
 */
#include "config/GameData.h"

#include "config/JsonHelper.h"
#include "config/SaveFileStore.h"
#include "config/SystemPrefs.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "util/GameUtil.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <optional>
#include <string>

namespace {

using namespace config_test;
using Items = std::map<std::int32_t, std::int32_t>;

// The game's stores moved into a private folder; every test starts as a fresh install.
struct GameDataTest : ::testing::Test {
    TempFolder folder;
    // Built from folder, so it has to stay declared after it.
    fs::path saveFile = folder.path / SaveFileStore::kFileName;

    // The path override comes first: SystemPrefs and the save store are opened afterwards and must
    // find the private folder. The resets are needed because these objects are static and carry
    // over from the test before.
    void SetUp() override {
        engine::Paths::SetOverride(folder.path);
        SystemPrefs::Instance().Reload();
        JsonHelper::ResetCacheForTests();
        GameData::ResetForTests();
        GameData::SetUnlockAdAction({});
        ASSERT_TRUE(SaveFileStore::Instance().Init());
    }
    void TearDown() override {
        GameData::ResetForTests();
        GameData::SetUnlockAdAction({});
        // SystemPrefs is reloaded after the override is lifted, so that it does not keep values
        // read from the temporary folder.
        engine::Paths::SetOverride({});
        SystemPrefs::Instance().Reload();
    }

    // The next launch: the store reads its file again and the record is loaded afresh.
    static void Relaunch() {
        JsonHelper::ResetCacheForTests();
        GameData::ResetForTests();
        ASSERT_TRUE(SaveFileStore::Instance().Init());
        GameData::Instance().Init();
    }

    // What the file on disk holds under `key`, read by a store of its own.
    std::string OnDisk(const std::string& key) const {
        SaveFileStore reader(saveFile);
        reader.Init();
        return reader.Get<std::string>(key, "<absent>");
    }

    // A record stored as `text` before the game starts.
    void StoreRecordText(const std::string& text) const {
        SaveFileStore writer(saveFile);
        ASSERT_TRUE(writer.Init());
        writer.Set<std::string>("user_GamePrefs", text);
        ASSERT_TRUE(writer.Save());
    }
};

TEST_F(GameDataTest, FirstLaunchMakesTheNewRecordAndStoresItsTextOnlyAtTheFirstPause) {
    // The login time comes from the real clock, so it is bracketed by two readings and not
    // compared with a fixed value.
    const std::int64_t before = GameUtil::Time::GetTimeStampByUtcNow();
    GameData::Instance().Init();
    const std::int64_t after = GameUtil::Time::GetTimeStampByUtcNow();

    ASSERT_TRUE(GameData::Instance().hasInit());
    const prefs::PrefsInfo& record = GameData::Prefs();
    EXPECT_EQ(record.startAppCnt, 1);
    EXPECT_TRUE(record.hasFreeRedPack);
    EXPECT_TRUE(record.hasUseItemHint);
    // A new player has three magnets under key 0 and no heart entry at all; asking for hearts then
    // gives 0.
    EXPECT_EQ(record.itemLists, (Items{{0, 3}}));
    EXPECT_EQ(GameData::GetItemCnt(ItemType::Magnetic), 3);
    EXPECT_EQ(GameData::GetItemCnt(ItemType::Heart), 0);
    EXPECT_GE(record.lastLoginTime, before);
    EXPECT_LE(record.lastLoginTime, after);
    EXPECT_EQ(OnDisk("user_GamePrefs"), "<absent>");

    GameData::Instance().SaveData(true);
    // An exact comparison: it pins the member order, the written defaults and the item keys as
    // quoted text. Renaming or moving a member breaks it.
    const std::string expected =
        "{\"version\":0,\"startAppCnt\":1,\"lastLoginTime\":" + std::to_string(record.lastLoginTime) +
        ",\"hasFreeRedPack\":true,\"hasFinishTutorial\":false,\"hasFinishMerge11\":false,\"itemLists\":{\"0\":3},"
        "\"hasUseItemHint\":true,\"bestScore\":0,\"score\":0,\"progress\":[]}";
    EXPECT_EQ(OnDisk("user_GamePrefs"), expected);
    // Only the prefixed key is ever written.
    EXPECT_EQ(OnDisk("GamePrefs"), "<absent>");
}

TEST_F(GameDataTest, ItemCountsNeverGoBelowZeroAndEntriesStay) {
    enum class Op { Set, Change };
    // An empty optional means that the map has no heart entry, which differs from an entry of 0. A
    // loss, or a result of zero or less, does not create an entry, but an existing one stays at 0.
    // Counts are held in range: 2 - 5 ends at 0, and the largest count less one, plus 5, ends at
    // the largest count where plain 32-bit addition would overflow.
    struct Case {
        const char* name;
        std::optional<std::int32_t> before;  // the heart entry, if any
        Op op;
        std::int32_t argument;
        std::optional<std::int32_t> after;
    };
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    const Case cases[] = {
        {"use a heart the player never had", std::nullopt, Op::Change, -1, std::nullopt},
        {"use a heart from zero", 0, Op::Change, -1, 0},
        {"use more hearts than held", 2, Op::Change, -5, 0},
        {"use one of two", 2, Op::Change, -1, 1},
        {"first gain adds the entry", std::nullopt, Op::Change, 2, 2},
        {"gain nothing adds nothing", std::nullopt, Op::Change, 0, std::nullopt},
        {"gain on an entry", 1, Op::Change, 3, 4},
        {"zero change keeps the count", 4, Op::Change, 0, 4},
        {"a huge gain stops at the largest count", kMax - 1, Op::Change, 5, kMax},
        {"set below zero on an entry", 3, Op::Set, -5, 0},
        {"set below zero without an entry", std::nullopt, Op::Set, -5, std::nullopt},
        {"set zero without an entry", std::nullopt, Op::Set, 0, std::nullopt},
        {"set zero on an entry keeps it", 3, Op::Set, 0, 0},
        {"set adds an entry", std::nullopt, Op::Set, 7, 7},
        {"set replaces", 3, Op::Set, 9, 9},
    };
    GameData::Instance().Init();
    // A reference into the live record, so the loop can plant a starting state and see the raw
    // entries without going through GameData.
    auto& items = GameData::Prefs().itemLists;
    const std::int32_t heart = static_cast<std::int32_t>(ItemType::Heart);
    for (const Case& c : cases) {
        // Starts each case from the same map; the magnets are there to reveal a change made to the
        // wrong item.
        items = {{0, 3}};
        if (c.before) items[heart] = *c.before;
        if (c.op == Op::Set) GameData::SetItemCnt(ItemType::Heart, c.argument);
        else GameData::ChangeItemCnt(ItemType::Heart, c.argument);

        // Looked up with find, because operator[] would insert the very entry whose absence is
        // being checked.
        const auto it = items.find(heart);
        const std::optional<std::int32_t> after =
            it == items.end() ? std::nullopt : std::optional<std::int32_t>(it->second);
        EXPECT_EQ(after, c.after) << c.name;
        EXPECT_EQ(GameData::GetItemCnt(ItemType::Heart), c.after.value_or(0)) << c.name;
        EXPECT_EQ(items.at(0), 3) << c.name << ": the other item moved";
    }
    // The comparison is inclusive: two magnets are enough for 2 but not for 3. A missing entry
    // counts as zero, so it satisfies a demand for 0.
    items = {{0, 2}};
    EXPECT_TRUE(GameData::HasEnoughItem(ItemType::Magnetic, 2));
    EXPECT_FALSE(GameData::HasEnoughItem(ItemType::Magnetic, 3));
    EXPECT_TRUE(GameData::HasEnoughItem(ItemType::Heart, 0));
    EXPECT_FALSE(GameData::HasEnoughItem(ItemType::Heart, 1));
}

TEST_F(GameDataTest, SavedRecordComesBackAtTheNextLaunch) {
    GameData::Instance().Init();
    const std::int64_t firstLogin = GameData::LastLoginTime();
    // These values differ from those of a new record, so a record that was silently recreated at
    // the next launch could not pass.
    GameData::SetBestScore(1234);
    GameData::SetHasFirshMerge11(true);
    GameData::SetHasFreeRedPack(false);
    GameData::SetHasUseItemHint(false);
    GameData::SetProgress({1, 2, 3});
    GameData::ChangeItemCnt(ItemType::Magnetic, -3);
    GameData::ChangeItemCnt(ItemType::Heart, 2);
    GameData::Instance().SaveData(true);

    Relaunch();
    const prefs::PrefsInfo& record = GameData::Prefs();
    // Saved as 1 by the first launch and raised by one at load.
    EXPECT_EQ(record.startAppCnt, 2);
    EXPECT_EQ(GameData::BestScore(), 1234);
    EXPECT_TRUE(GameData::HasFirshMerge11());
    EXPECT_FALSE(GameData::HasFreeRedPack());
    EXPECT_FALSE(GameData::HasUseItemHint());
    EXPECT_EQ(GameData::Progress(), (std::vector<std::int32_t>{1, 2, 3}));
    // The used-up magnets stay an entry of 0: no new starting stock.
    EXPECT_EQ(record.itemLists, (Items{{0, 0}, {1, 2}}));
    // Not strictly greater, because both launches can fall within the same clock tick.
    EXPECT_GE(GameData::LastLoginTime(), firstLogin);
}

TEST_F(GameDataTest, OnlySavingWithDiskWritePutsTheRecordAndOtherValuesOnDisk) {
    // Before Init there is nothing to save.
    GameData::Instance().SaveData(true);
    EXPECT_EQ(GameData::GetValue<std::string>(GameData::KEY_GAME_DATA, "<absent>"), "<absent>");
    EXPECT_EQ(OnDisk("user_GamePrefs"), "<absent>");

    GameData::Instance().Init();
    GameData::SetBestScore(50);
    SaveFileStore::Instance().Set<std::string>("lang", "en");
    // Copies the record into the store's memory without writing the file; "lang" likewise stays in
    // memory.
    GameData::Instance().SaveData(false);
    EXPECT_NE(GameData::GetValue<std::string>(GameData::KEY_GAME_DATA, ""), "");
    EXPECT_EQ(OnDisk("user_GamePrefs"), "<absent>");
    EXPECT_EQ(OnDisk("lang"), "<absent>");

    // A process that ends here loses the best score.
    Relaunch();
    EXPECT_EQ(GameData::BestScore(), 0);
    // With nothing on disk the relaunch makes a new record, so the launch count starts again at 1
    // and does not reach 2.
    EXPECT_EQ(GameData::Prefs().startAppCnt, 1);

    GameData::SetBestScore(60);
    // Set a second time because Relaunch discarded the first value. Saving with true writes the
    // whole store, so this unrelated key reaches the disk together with the record.
    SaveFileStore::Instance().Set<std::string>("lang", "en");
    GameData::Instance().SaveData(true);
    EXPECT_NE(OnDisk("user_GamePrefs").find("\"bestScore\":60"), std::string::npos);
    EXPECT_EQ(OnDisk("lang"), "en");
}

TEST_F(GameDataTest, FinishingTheTutorialMarksTheSystemStoreAndUnlocksAdsEveryTime) {
    int unlocks = 0;
    // The lambda refers to a local of this test; TearDown replaces the action so that a later test
    // cannot call it.
    GameData::SetUnlockAdAction([&unlocks] { ++unlocks; });
    GameData::Instance().Init();

    GameData::SetHasFinishTutorial(true);
    GameData::SetHasFinishTutorial(true);
    EXPECT_TRUE(GameData::HasFinishTutorial());
    EXPECT_EQ(SystemPrefs::Instance().GetInt("IsTutorial", 0), 100);
    EXPECT_EQ(unlocks, 2);

    // The marker is removed first, so that setting false would be caught if it wrote the marker
    // again. Setting false changes the record's flag alone and does not run the unlock action.
    SystemPrefs::Instance().DeleteKey("IsTutorial");
    GameData::SetHasFinishTutorial(false);
    EXPECT_FALSE(GameData::HasFinishTutorial());
    EXPECT_FALSE(SystemPrefs::Instance().HasKey("IsTutorial"));
    EXPECT_EQ(unlocks, 2);
}

TEST_F(GameDataTest, StoredRecordsAreCompletedAtLoad) {
    // The stock of three magnets is given when the item list is empty or absent, not when magnets
    // are missing: {"0":0} and {"1":2} stay as they are. The launch count is the stored one plus
    // one, so 4 becomes 5 and a missing count becomes 1.
    struct Case {
        const char* name;
        std::string stored;
        Items items;
        std::int32_t bestScore;
        std::int32_t startAppCnt;
    };
    const Case cases[] = {
        {"an empty item list gets the starting stock again", R"({"startAppCnt":4,"itemLists":{},"bestScore":9})",
         {{0, 3}}, 9, 5},
        {"an item entry of 0 is kept", R"({"itemLists":{"0":0}})", {{0, 0}}, 0, 1},
        {"only hearts: no magnets given", R"({"itemLists":{"1":2}})", {{1, 2}}, 0, 1},
        {"members it does not know are skipped", R"({"bestScore":7,"coins":99})", {{0, 3}}, 7, 1},
        {"an empty text is no record", "", {{0, 3}}, 0, 1},
        {"a null text is no record", "null", {{0, 3}}, 0, 1},
    };
    for (const Case& c : cases) {
        // Replaces the previous case's text on disk. Nothing in the loop saves the live record, so
        // the next launch reads exactly this text.
        StoreRecordText(c.stored);
        Relaunch();
        const prefs::PrefsInfo& record = GameData::Prefs();
        EXPECT_EQ(record.itemLists, c.items) << c.name;
        EXPECT_EQ(record.bestScore, c.bestScore) << c.name;
        EXPECT_EQ(record.startAppCnt, c.startAppCnt) << c.name;
        // Members the text leaves out keep the new-record defaults.
        EXPECT_TRUE(record.hasFreeRedPack) << c.name;
        EXPECT_TRUE(record.hasUseItemHint) << c.name;
        EXPECT_GT(record.lastLoginTime, 0) << c.name;
    }
}

TEST_F(GameDataTest, UnreadableRecordIsKeptAsideBeforeANewOneReplacesIt) {
    // Cut off after the colon, so the text as a whole cannot be parsed and no member can be
    // salvaged.
    const std::string broken = R"({"bestScore":)";
    StoreRecordText(broken);
    engine::LogCapture log;
    Relaunch();

    EXPECT_EQ(GameData::Prefs().startAppCnt, 1);
    EXPECT_EQ(GameData::Prefs().itemLists, (Items{{0, 3}}));
    const auto aside = FilesStartingWith(folder.path, "user_GamePrefs.corrupt-");
    // Fatal, since aside[0] is read next.
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(ReadFileText(aside[0]), broken);
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "the stored player record could not be read"), 1u);

    // The save puts the new record where the broken text was; from then on the file set aside is
    // the one place that still holds it.
    GameData::Instance().SaveData(true);
    EXPECT_NE(OnDisk("user_GamePrefs").find("\"startAppCnt\":1"), std::string::npos);
    EXPECT_EQ(ReadFileText(aside[0]), broken);
}

TEST_F(GameDataTest, ReadingTheRecordTwiceGivesPrivateCopies) {
    // The parsed object is shared by every reader of the same text: the record must not change it.
    StoreRecordText(R"({"bestScore":5})");
    Relaunch();
    GameData::SetBestScore(500);
    // The store still holds the text with 5, because nothing was saved, so this returns the cached
    // parse of it. Had GameData adopted that object as its record, the 500 would show up here.
    auto shared = GameData::GetValue<std::shared_ptr<prefs::PrefsInfo>>(GameData::KEY_GAME_DATA, nullptr);
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->bestScore, 5);
}

}  // namespace

TEST_F(GameDataTest, ARecordMemberOfTheWrongTypeIsKeptAsideWithTheFileOnce) {
    // This text is valid JSON with one member of the wrong type, so the outcome differs from an
    // unparsable record: the other members are used, and the whole save file is copied aside
    // instead of the record's text alone.
    const std::string record = R"({"startAppCnt":4,"hasFinishTutorial":true,"bestScore":"271"})";
    StoreRecordText(record);
    const std::string original = ReadFileText(saveFile);
    engine::LogCapture log;
    Relaunch();

    EXPECT_EQ(GameData::BestScore(), 0) << "an unreadable member keeps its default";
    EXPECT_EQ(GameData::Prefs().startAppCnt, 5) << "the rest of the record is used";
    EXPECT_TRUE(GameData::HasFinishTutorial());
    const auto aside = FilesStartingWith(folder.path, "prefsData.txt.invalid-");
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(ReadFileText(aside[0]), original) << "the copy still holds \"271\"";
    EXPECT_EQ(log.Count(engine::LogLevel::Warning, "PrefsInfo.bestScore has the wrong type"), 1u);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning, "kept as " + aside[0].string()), 1u);

    // Launched again before anything was saved over it: no second copy.
    Relaunch();
    EXPECT_EQ(FilesStartingWith(folder.path, "prefsData.txt.invalid-").size(), 1u);
    // Once saved, the record reads cleanly and nothing more is kept.
    GameData::Instance().SaveData(true);
    Relaunch();
    EXPECT_EQ(FilesStartingWith(folder.path, "prefsData.txt.invalid-").size(), 1u);
    // The file held 4 through both launches, each of which counted to 5 in memory. That 5 was then
    // saved, and this launch makes it 6.
    EXPECT_EQ(GameData::Prefs().startAppCnt, 6);
}

TEST_F(GameDataTest, AnUnreadableRecordIsKeptAsideOnceWhileThePlayerNeverSaves) {
    const std::string broken = R"({"bestScore":)";
    StoreRecordText(broken);
    // The player quits in the guide each time without the record reaching the disk.
    for (int launch = 0; launch < 3; ++launch) Relaunch();
    const auto aside = FilesStartingWith(folder.path, "user_GamePrefs.corrupt-");
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(ReadFileText(aside[0]), broken);
}
