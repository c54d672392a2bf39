#pragma once
// GameData: the player record of the puzzle side (best score, tutorial and first-11 flags, the free red
// packet, item counts, launch count, last login) and the static accessors every other part uses.
//
// The launch sequence calls Init once, after SaveFileStore::Instance().Init(); the record then changes in
// memory only, reaches the save-file store at SaveData and the disk at SaveData(true) (when the game goes to
// the background and when it quits). Main thread only.

#include "config/ItemType.h"
#include "config/PrefsInfo.h"
#include "config/SaveFileStore.h"
#include "util/Singleton.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class GameData : public Singleton<GameData> {
public:
    // The record's key; stored as "user_GamePrefs".
    static constexpr const char* KEY_GAME_DATA = "GamePrefs";
    // System-store key and value written when the tutorial is marked finished.
    static constexpr const char* KEY_IS_TUTORIAL = "IsTutorial";
    static constexpr std::int32_t IS_TUTORIAL_DONE = 100;

    // Loads the record (a new one on first launch), stamps the login time and counts the launch.
    void Init();
    // Completes the loaded record: a new one when there is none, the starting items when it has no item
    // entry at all, and the login time of now. Called by Init.
    void HandleConfig();
    // Puts the record into the save-file store and, when `writeIO`, has the store rewrite its file (with
    // every other value set since the last save). Does nothing before Init.
    void SaveData(bool writeIO);
    // The record has been loaded; saving is refused before.
    bool hasInit() const { return hasInit_; }

    // The record in memory. Before Init it is a record with the defaults that is never saved.
    prefs::PrefsInfo prefsInfo;

    // ---- static accessors ----

    // The save-file value under "user_" + key, or `defaultValue`.
    template <class T>
    static T GetValue(const std::string& key, T defaultValue) {
        return SaveFileStore::Instance().Get<T>(UserKey(key), std::move(defaultValue));
    }
    // Sets "user_" + key in the save-file store (memory only).
    template <class T>
    static void SetValue(const std::string& key, const T& value) {
        SaveFileStore::Instance().Set<T>(UserKey(key), value);
    }
    // "user_" + key.
    static std::string UserKey(const std::string& key);

    static prefs::PrefsInfo& Prefs();

    static std::int32_t BestScore();
    static void SetBestScore(std::int32_t value);
    static bool HasFinishTutorial();
    // True also stores "IsTutorial" = 100 in the system store and unlocks advertising, every time;
    // false only clears the flag.
    static void SetHasFinishTutorial(bool value);
    static bool HasFirshMerge11();
    static void SetHasFirshMerge11(bool value);
    static bool HasFreeRedPack();
    static void SetHasFreeRedPack(bool value);
    static bool HasUseItemHint();
    static void SetHasUseItemHint(bool value);
    static std::int64_t LastLoginTime();
    static void SetLastLoginTime(std::int64_t value);
    static const std::vector<std::int32_t>& Progress();
    static void SetProgress(std::vector<std::int32_t> value);

    // The count of `type`; 0 when the record has no entry for it.
    static std::int32_t GetItemCnt(ItemType type);
    // An existing entry takes `value` (a negative value makes it 0); a missing one is added only for a
    // value above 0.
    static void SetItemCnt(ItemType type, std::int32_t value);
    // An existing entry moves by `delta` (a decrease stops at 0; an increase stops at the largest count);
    // a missing one is added only for a delta above 0. Entries are never removed.
    static void ChangeItemCnt(ItemType type, std::int32_t delta);
    static bool HasEnoughItem(ItemType type, std::int32_t need);

    // What finishing the tutorial does to advertising (AdTool::UnlockAd); the ad side installs it, since the
    // player record sits below it. Nothing happens while none is set.
    static void SetUnlockAdAction(std::function<void()> action);

private:
    friend class Singleton<GameData>;
    GameData() = default;

    // The stored record, or nothing (absent, empty, "null" or unreadable: the last is kept aside and logged).
    void LoadStoredRecord();

    bool hasInit_ = false;
    bool hasRecord_ = false;
};
