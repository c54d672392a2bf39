/*
 * Checks a key-value store that holds five typed lists in memory and writes them as one JSON
 * document. Normal use is a cycle: construct on a path, Init to read or create the file, Get and
 * Set in memory, then Save; a second store on the same path shows what really reached the disk.
 * Other tests plant damaged files and check what Init salvages, logs and keeps aside under a new
 * name. Records are stored as JSON text and read back through JsonHelper, whose cache is shared by
 * all stores.
 */
#include "config/SaveFileStore.h"

#include "config/StoreFile.h"

#include "TestRecords.h"
#include "TestSupport.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "util/AtomicFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

namespace {

using namespace config_test;
using engine::LogCapture;
using engine::LogLevel;

// Compared byte for byte with the file, so the order of the arrays and the lack of white space are
// part of what the tests fix.
constexpr const char* kEmptyDocument =
    R"({"StringData":[],"IntData":[],"UintData":[],"FloatData":[],"BoolData":[]})";

struct SaveFileStoreTest : ::testing::Test {
    TempFolder folder;
    // Built from folder.path, so folder must stay declared above it: members are initialised in
    // the order of their declaration.
    fs::path file = folder.path / "prefsData.txt";
    LogCapture log;

    // The cache returns the same object for the same stored text, including changes made to that
    // object. Without a reset, a record altered in one test could turn up in another that stores
    // equal text.
    void SetUp() override { JsonHelper::ResetCacheForTests(); }
    void TearDown() override {
        JsonHelper::ResetCacheForTests();
        engine::Paths::SetOverride({});
    }

    // A second store on the same file, as the next run of the game would open it.
    SaveFileStore Reopened() {
        // Starts from the path alone, so it sees only what was saved and nothing that another
        // store still holds in memory.
        SaveFileStore store(file);
        store.Init();
        return store;
    }
};

TEST_F(SaveFileStoreTest, AFreshInstallCreatesTheEmptyDocumentAndReadsEveryDefault) {
    SaveFileStore store(file);
    // A missing file is a normal start and not damage: Init returns true, and it writes the empty
    // document itself without waiting for a Save.
    EXPECT_TRUE(store.Init());
    EXPECT_EQ(ReadFileText(file), kEmptyDocument);
    EXPECT_EQ(ModeOf(file), AtomicFile::PrivateMode);

    EXPECT_EQ(store.Get<int32_t>("sound_effect", 0), 0);
    EXPECT_EQ(store.Get<int32_t>("sound_music", 0), 0);
    EXPECT_EQ(store.Get("lang", "zh-device"), "zh-device");
    EXPECT_FALSE(store.Get<bool>("enable_push", false));
    EXPECT_FALSE(store.Get<bool>("app_is_ad_unlock", false));
    EXPECT_EQ(store.Get<std::shared_ptr<LaunchRecord>>("user_GamePrefs", nullptr), nullptr);
    EXPECT_FALSE(store.HasKey("user_GamePrefs"));
    EXPECT_EQ(log.Count(LogLevel::Error, ""), 0u);
    EXPECT_EQ(log.Count(LogLevel::Warning, ""), 0u);
}

TEST_F(SaveFileStoreTest, TheFileIsTheFiveArraysWithKeysInTheOrderFirstSet) {
    SaveFileStore store(file);
    store.Init();
    store.Set<bool>("enable_push", true);
    store.Set("lang", "zh");
    store.Set<int32_t>("sound_music", 1);
    store.Set<int32_t>("sound_effect", 0);
    // Above 2147483647, the largest int32_t, so this value only survives if unsigned numbers have
    // a list of their own.
    store.Set<uint32_t>("big", 4000000000u);
    // Must appear in the file as 0.8. Widening the float to a double before printing would give
    // about 0.800000012 instead.
    store.Set<float>("volume", 0.8f);
    store.Set<bool>("app_is_ad_unlock", false);
    store.Set<int32_t>("sound_music", -2);  // a new value keeps its place
    LaunchRecord record;
    record.startAppCnt = 1;
    record.itemLists[0] = 3;
    // A record goes into StringData as JSON text, which is why its quotes are escaped in the file
    // and why it follows lang, the string set earlier. The integer key 0 of itemLists becomes the
    // member name "0".
    store.Set("user_GamePrefs", record);
    ASSERT_TRUE(store.Save());

    EXPECT_EQ(ReadFileText(file),
              R"({"StringData":[{"Key":"lang","Value":"zh"},{"Key":"user_GamePrefs","Value":"{\"version\":0,)"
              R"(\"startAppCnt\":1,\"lastLoginTime\":0,\"hasFreeRedPack\":true,\"hasFinishTutorial\":false,)"
              R"(\"hasFinishMerge11\":false,\"itemLists\":{\"0\":3},\"hasUseItemHint\":true,\"bestScore\":0,)"
              R"(\"score\":0,\"progress\":[]}"}],)"
              R"("IntData":[{"Key":"sound_music","Value":-2},{"Key":"sound_effect","Value":0}],)"
              R"("UintData":[{"Key":"big","Value":4000000000}],"FloatData":[{"Key":"volume","Value":0.8}],)"
              R"("BoolData":[{"Key":"enable_push","Value":true},{"Key":"app_is_ad_unlock","Value":false}]})");
    // The in-memory text and the saved file must be identical, so DocumentText can stand for what
    // Save writes.
    EXPECT_EQ(store.DocumentText(), ReadFileText(file));
    EXPECT_EQ(ModeOf(file), AtomicFile::PrivateMode);
}

TEST_F(SaveFileStoreTest, ASetReachesTheDiskOnlyAtSave) {
    SaveFileStore store(file);
    store.Init();
    store.Set("lang", "en");
    store.Save();
    const std::string saved = ReadFileText(file);

    store.Set("lang", "zh");
    store.Set<int32_t>("sound_music", 1);
    EXPECT_EQ(store.Get("lang", ""), "zh");
    EXPECT_EQ(ReadFileText(file), saved);  // the process could end here: the file has none of it
    SaveFileStore next = Reopened();
    EXPECT_EQ(next.Get("lang", ""), "en");
    EXPECT_FALSE(next.HasKey("sound_music"));

    store.Save();
    SaveFileStore after = Reopened();
    EXPECT_EQ(after.Get("lang", ""), "zh");
    EXPECT_EQ(after.Get<int32_t>("sound_music", 0), 1);
}

TEST_F(SaveFileStoreTest, EveryTypeReadsBackAfterASave) {
    SaveFileStore store(file);
    store.Init();
    // Mixes a non-ASCII character, quotes and a line feed, which the file must encode and give
    // back unchanged.
    store.Set("text", "元 \"quoted\"\n");
    store.Set<int32_t>("min", std::numeric_limits<int32_t>::min());
    store.Set<int32_t>("max", std::numeric_limits<int32_t>::max());
    store.Set<uint32_t>("umax", std::numeric_limits<uint32_t>::max());
    // One third has no exact binary or short decimal form. The exact comparison after reopening
    // therefore fails if the file carries too few digits to restore the same float.
    store.Set<float>("third", 1.0f / 3.0f);
    store.Set<bool>("yes", true);
    Inner inner{9, std::nullopt};
    store.Set("inner", inner);
    // A null pointer is stored as the text "null" under a key that exists. Reading it as a pointer
    // later yields null and not the fallback object, since the fallback is for keys that are
    // absent or unreadable.
    store.Set("nothing", std::shared_ptr<Inner>());
    ASSERT_TRUE(store.Save());

    SaveFileStore next = Reopened();
    EXPECT_EQ(next.Get<std::string>("text", ""), "元 \"quoted\"\n");
    EXPECT_EQ(next.Get<int32_t>("min", 0), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(next.Get<int32_t>("max", 0), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(next.Get<uint32_t>("umax", 0u), std::numeric_limits<uint32_t>::max());
    EXPECT_EQ(next.Get<float>("third", 0.0f), 1.0f / 3.0f);
    EXPECT_TRUE(next.Get<bool>("yes", false));
    EXPECT_EQ(next.Get<Inner>("inner", Inner{}), inner);
    EXPECT_EQ(next.Get<std::string>("nothing", ""), "null");
    EXPECT_EQ(next.Get<std::shared_ptr<Inner>>("nothing", std::make_shared<Inner>()), nullptr);
    // Each type has its own keys.
    EXPECT_EQ(next.Get<int32_t>("text", -1), -1);
    EXPECT_EQ(next.Get<std::string>("min", "none"), "none");

    next.DeleteKey("min");
    EXPECT_FALSE(next.HasKey("min"));
    EXPECT_EQ(next.Get<int32_t>("min", 5), 5);
}

TEST_F(SaveFileStoreTest, ThePrefixedRecordKeyIsItsOwnKey) {
    SaveFileStore store(file);
    store.Init();
    store.Set("user_GamePrefs", LaunchRecord{});
    store.Save();
    SaveFileStore next = Reopened();
    EXPECT_NE(next.Get<std::shared_ptr<LaunchRecord>>("user_GamePrefs", nullptr), nullptr);
    EXPECT_EQ(next.Get<std::shared_ptr<LaunchRecord>>("GamePrefs", nullptr), nullptr);
    EXPECT_FALSE(next.HasKey("GamePrefs"));
    // The opening quote in the search text matters: "user_GamePrefs" contains GamePrefs followed
    // by a quote, but not with a quote directly before it.
    EXPECT_EQ(ReadFileText(file).find("\"GamePrefs\""), std::string::npos);
}

TEST_F(SaveFileStoreTest, TheSameStoredTextGivesTheSameObjectAndItsChangesShow) {
    SaveFileStore store(file);
    store.Init();
    LaunchRecord record;
    record.bestScore = 10;
    store.Set("user_GamePrefs", record);

    auto first = store.Get<std::shared_ptr<LaunchRecord>>("user_GamePrefs", nullptr);
    ASSERT_TRUE(first);
    // No Set follows this change, yet the next Get shows 99. It returns the cached object and does
    // not parse the stored text, which was written with 10, a second time.
    first->bestScore = 99;
    auto second = store.Get<std::shared_ptr<LaunchRecord>>("user_GamePrefs", nullptr);
    EXPECT_EQ(second.get(), first.get());
    EXPECT_EQ(second->bestScore, 99);
    // A plain record is a copy of that object, not the object.
    LaunchRecord copy = store.Get<LaunchRecord>("user_GamePrefs", LaunchRecord{});
    EXPECT_EQ(copy.bestScore, 99);
    copy.bestScore = 1;
    EXPECT_EQ(first->bestScore, 99);
}

TEST_F(SaveFileStoreTest, AStoredRecordTextThatDoesNotParseReadsAsTheDefault) {
    // The outer document is valid, so Init succeeds and keeps both entries. Only the inner text of
    // user_GamePrefs is cut short, which nobody notices until a Get asks for a record.
    WriteFileText(file, R"({"StringData":[{"Key":"user_GamePrefs","Value":"{\"bestScore\":"},)"
                    R"({"Key":"empty","Value":""}],"IntData":[],"UintData":[],"FloatData":[],"BoolData":[]})");
    SaveFileStore store(file);
    EXPECT_TRUE(store.Init());
    EXPECT_EQ(store.Get<std::shared_ptr<LaunchRecord>>("user_GamePrefs", nullptr), nullptr);
    EXPECT_EQ(store.Get<LaunchRecord>("user_GamePrefs", LaunchRecord{}).bestScore, 0);
    EXPECT_EQ(store.Get<std::shared_ptr<LaunchRecord>>("empty", nullptr), nullptr);
    // The two reads of user_GamePrefs log one error each, so a failed parse is tried again on the
    // next read and not remembered.
    EXPECT_EQ(log.Count(LogLevel::Error, "JsonHelper.DeserializeObject"), 2u);  // the empty text is not parsed
}

TEST_F(SaveFileStoreTest, AFileThatCannotBeParsedIsKeptAsideAndTheStoreStartsFresh) {
    // An empty file counts as damage, unlike a missing one. The binary case passes its length
    // because it begins with a zero byte, at which a plain C string would end; 12 covers three raw
    // bytes, the eight characters of " garbage" and the closing zero.
    const std::string cases[] = {
        R"({"StringData":[{"Key":"lang","Val)",  // cut short
        std::string("\x00\x01\xff garbage", 12),
        "",
        R"([{"Key":"lang","Value":"zh"}])",  // JSON, but not the document
        "42",
        R"({"StringData":[],"IntData":[{"Key":"x","Value":1e999}]})",  // a number no double holds
        std::string(100'000, '['),  // deep enough to overflow a recursive parser
    };
    for (const std::string& corrupt : cases) {
        // A folder for each case keeps the count of kept files at one; in a shared folder the
        // copies of earlier cases would be counted too.
        TempFolder own;
        fs::path path = own.path / "prefsData.txt";
        WriteFileText(path, corrupt);
        // The capture belongs to the fixture and spans the whole loop, so lines from the previous
        // case have to be dropped before counting.
        log.Clear();

        SaveFileStore store(path);
        EXPECT_FALSE(store.Init());
        std::vector<fs::path> kept = FilesStartingWith(own.path, "prefsData.txt.corrupt-");
        ASSERT_EQ(kept.size(), 1u) << corrupt.substr(0, 40);
        EXPECT_EQ(ReadFileText(kept[0]), corrupt);
        EXPECT_EQ(ReadFileText(path), kEmptyDocument);
        EXPECT_EQ(ModeOf(path), AtomicFile::PrivateMode);
        EXPECT_FALSE(store.HasKey("lang"));
        // One error in total, while the next two checks each match one: the damaged path and the
        // name of the kept copy must therefore stand in the same log line.
        ASSERT_EQ(log.Count(LogLevel::Error, ""), 1u) << corrupt.substr(0, 40);
        EXPECT_EQ(log.Count(LogLevel::Error, path.string() + " cannot be parsed"), 1u);
        EXPECT_EQ(log.Count(LogLevel::Error, "kept it as " + kept[0].string()), 1u);
    }
}

TEST_F(SaveFileStoreTest, ASecondCorruptionOnTheSameSecondDoesNotOverwriteTheFirstKeptFile) {
    WriteFileText(file, "first {");
    // The two Init calls normally run within the same second, so a kept name made of nothing but a
    // time in seconds would be used twice.
    SaveFileStore(file).Init();
    WriteFileText(file, "second {");
    SaveFileStore(file).Init();
    std::vector<std::string> texts;
    for (const fs::path& kept : FilesStartingWith(folder.path, "prefsData.txt.corrupt-"))
        texts.push_back(ReadFileText(kept));
    // Sorting makes the comparison independent of the order in which the folder lists the two
    // copies.
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(texts, (std::vector<std::string>{"first {", "second {"}));
}

TEST_F(SaveFileStoreTest, AFileThatCannotBeReadIsKeptAsideToo) {
    // A folder makes the read fail whatever the file permissions are. It must be kept with its
    // content, and its name must become free for the new document.
    fs::create_directory(file);  // a folder where the file should be
    WriteFileText(file / "inside", "x");
    SaveFileStore store(file);
    EXPECT_FALSE(store.Init());
    std::vector<fs::path> kept = FilesStartingWith(folder.path, "prefsData.txt.corrupt-");
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(ReadFileText(kept[0] / "inside"), "x");
    EXPECT_EQ(ReadFileText(file), kEmptyDocument);
    EXPECT_EQ(log.Count(LogLevel::Error, "cannot be read"), 1u);
}

TEST_F(SaveFileStoreTest, EntriesOfTheWrongShapeAreLeftOutTheRestIsKeptAndSoIsTheOriginal) {
    // Twelve things are left out: lang and the second ok; half and huge, the latter above the
    // int32_t limit; neg; f; five of the BoolData entries; and the member Extra. A whole number is
    // fine for a float, so g stays, and of two entries with the same key the first one wins.
    const std::string original =
        R"({"StringData":[{"Key":"lang","Value":5},{"Key":"ok","Value":"yes"},{"Key":"ok","Value":"again"}],)"
        R"("IntData":[{"Key":"half","Value":1.5},{"Key":"seven","Value":7},{"Key":"huge","Value":3000000000}],)"
        R"("UintData":[{"Key":"neg","Value":-1},{"Key":"u","Value":5}],)"
        R"("FloatData":[{"Key":"f","Value":"x"},{"Key":"g","Value":2}],)"
        R"("BoolData":[{"Key":"b","Value":1},3,{"Value":true},{"Key":7,"Value":true},{"Key":"d"},)"
        R"({"Key":"e","Value":true}],"Extra":1})";
    WriteFileText(file, original);
    SaveFileStore store(file);
    // False does not mean the store is unusable here. It tells the caller that something in the
    // file was left out, while the good entries can be read as usual.
    EXPECT_FALSE(store.Init());

    EXPECT_EQ(store.Get("ok", ""), "yes");
    EXPECT_EQ(store.Get<int32_t>("seven", 0), 7);
    EXPECT_EQ(store.Get<uint32_t>("u", 0u), 5u);
    EXPECT_EQ(store.Get<float>("g", 0.0f), 2.0f);
    EXPECT_TRUE(store.Get<bool>("e", false));
    for (const char* gone : {"lang", "half", "huge", "neg", "f", "b", "d"}) EXPECT_FALSE(store.HasKey(gone)) << gone;

    EXPECT_EQ(log.Count(LogLevel::Warning, "left out"), 12u);
    EXPECT_EQ(log.Count(LogLevel::Warning, "IntData[0] (\"half\"): \"Value\" is not a 32-bit integer"), 1u);
    EXPECT_EQ(log.Count(LogLevel::Warning, "StringData[2] (\"ok\"): the key is already set"), 1u);
    EXPECT_EQ(log.Count(LogLevel::Warning, "\"Extra\": not a member"), 1u);
    std::vector<fs::path> kept = FilesStartingWith(folder.path, "prefsData.txt.invalid-");
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(ReadFileText(kept[0]), original);
    EXPECT_EQ(log.Count(LogLevel::Warning, "kept as " + kept[0].string()), 1u);
    EXPECT_EQ(ReadFileText(file), original);  // untouched until the game saves
}

TEST_F(SaveFileStoreTest, AMissingArrayStartsEmptyWithAWarningAndLosesNothing) {
    WriteFileText(file, R"({"StringData":[{"Key":"lang","Value":"zh"}],"BoolData":[]})");
    SaveFileStore store(file);
    // True, because an absent array has no entries that could be lost; for the same reason no copy
    // is kept aside.
    EXPECT_TRUE(store.Init());
    EXPECT_EQ(store.Get("lang", ""), "zh");
    // IntData, UintData and FloatData are absent, which gives three warnings. The present but
    // empty BoolData gives none.
    EXPECT_EQ(log.Count(LogLevel::Warning, "has no \""), 3u);
    EXPECT_EQ(log.Count(LogLevel::Warning, "has no \"UintData\" array"), 1u);
    EXPECT_TRUE(FilesStartingWith(folder.path, "prefsData.txt.invalid-").empty());
    store.Save();
    EXPECT_EQ(ReadFileText(file), R"({"StringData":[{"Key":"lang","Value":"zh"}],"IntData":[],"UintData":[],)"
                              R"("FloatData":[],"BoolData":[]})");
}

TEST_F(SaveFileStoreTest, SavingBeforeTheFileWasReadIsRefused) {
    WriteFileText(file, R"({"StringData":[{"Key":"lang","Value":"zh"}]})");
    SaveFileStore store(file);
    // Set works in memory before Init, but Save must refuse: writing now would replace a file
    // whose entries this store has never seen.
    store.Set("lang", "en");
    EXPECT_FALSE(store.Save());
    EXPECT_EQ(ReadFileText(file), R"({"StringData":[{"Key":"lang","Value":"zh"}]})");
    EXPECT_EQ(log.Count(LogLevel::Error, "nothing written"), 1u);

    // Init reads the file again and forgets what was set before.
    store.Init();
    EXPECT_EQ(store.Get("lang", ""), "zh");
}

TEST_F(SaveFileStoreTest, TheGamesStoreLivesInTheDataFolderFoundAtInit) {
    // The override has to be in place before Init, because that is when the shared store works out
    // its path.
    engine::Paths::SetOverride(folder.path / "data");
    SaveFileStore& store = SaveFileStore::Instance();
    EXPECT_TRUE(store.Init());
    EXPECT_EQ(store.FilePath(), folder.path / "data" / "prefsData.txt");
    EXPECT_EQ(ReadFileText(folder.path / "data" / "prefsData.txt"), kEmptyDocument);
    store.Set("lang", "zh");
    EXPECT_TRUE(store.Save());

    engine::Paths::SetOverride(folder.path / "elsewhere");
    // Calling Init again looks up the folder anew and replaces the content, so lang from the first
    // folder must not show up in the second.
    store.Init();
    EXPECT_EQ(store.FilePath(), folder.path / "elsewhere" / "prefsData.txt");
    EXPECT_FALSE(store.HasKey("lang"));
}

}  // namespace

namespace {

// Each kind of kept copy: how a file of that kind is made, and whether Init reads the rest of it.
struct KeptKind {
    // The part of the kept file's name between "prefsData.txt." and the dash.
    const char* tag;
    // Must give different text for each n, since a file whose content was already kept does not
    // get another copy.
    std::string (*text)(int n);
};

// The corrupt text does not parse at all, so Init starts afresh. The invalid text parses, but its
// IntData value is a quoted number, so only that entry is dropped.
const KeptKind kKeptKinds[] = {
    {"corrupt", [](int n) { return "not json " + std::to_string(n) + " {"; }},
    {"invalid", [](int n) { return R"({"StringData":[],"IntData":[{"Key":"n","Value":")" + std::to_string(n) +
                                   R"("}],"UintData":[],"FloatData":[],"BoolData":[]})"; }},
};

}  // namespace

TEST_F(SaveFileStoreTest, AFileKeptAsideOnceIsNotCopiedAgainAndOldCopiesArePruned) {
    for (const KeptKind& kind : kKeptKinds) {
        SCOPED_TRACE(kind.tag);
        TempFolder own;
        const fs::path path = own.path / "prefsData.txt";
        const std::string prefix = std::string("prefsData.txt.") + kind.tag + "-";

        // The same damaged file at every launch (the game never got to save over it) is kept once.
        for (int launch = 0; launch < 3; ++launch) {
            // Written again on each round because Init replaces a corrupt file with the empty
            // document; without this, the second launch would find nothing wrong.
            WriteFileText(path, kind.text(0));
            SaveFileStore(path).Init();
        }
        std::vector<fs::path> kept = FilesStartingWith(own.path, prefix);
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(ReadFileText(kept[0]), kind.text(0));
        // The log is not cleared between the two kinds. The count still holds because the full
        // path includes the temporary folder, which is different for each kind.
        EXPECT_EQ(log.Count(kept[0].string()), 3u) << "every launch names the one copy";

        // Different damage each time: only the newest few stay.
        for (int n = 1; n <= 7; ++n) {
            WriteFileText(path, kind.text(n));
            SaveFileStore(path).Init();
        }
        std::vector<std::string> texts;
        for (const fs::path& copy : FilesStartingWith(own.path, prefix)) texts.push_back(ReadFileText(copy));
        std::sort(texts.begin(), texts.end());
        std::vector<std::string> newest;
        for (int n = 3; n <= 7; ++n) newest.push_back(kind.text(n));
        std::sort(newest.begin(), newest.end());
        EXPECT_EQ(texts, newest);
    }
}

TEST_F(SaveFileStoreTest, PruningLeavesOtherFilesAndTheOtherKindAlone) {
    // Shares the prefix of the corrupt copies but has no time after it, so pruning must not
    // mistake it for a copy made by the store.
    WriteFileText(folder.path / "prefsData.txt.corrupt-mine", "a player's own file");
    // Has the form of a kept copy, but of the other kind. Pruning corrupt copies must neither
    // count nor delete it, however old its name says it is.
    WriteFileText(folder.path / "prefsData.txt.invalid-20240101T000000Z", "an older invalid copy");
    for (int n = 0; n < 8; ++n) {
        WriteFileText(file, "broken " + std::to_string(n));
        SaveFileStore(file).Init();
    }
    // The extra one is the player's file, which matches the same prefix without using up a place
    // among the kept copies.
    EXPECT_EQ(FilesStartingWith(folder.path, "prefsData.txt.corrupt-").size(), kKeptCopiesPerKind + 1);
    EXPECT_EQ(ReadFileText(folder.path / "prefsData.txt.corrupt-mine"), "a player's own file");
    EXPECT_EQ(ReadFileText(folder.path / "prefsData.txt.invalid-20240101T000000Z"), "an older invalid copy");
}
