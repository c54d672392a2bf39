#include "config/GameData.h"

#include "config/StoreFile.h"
#include "config/SystemPrefs.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "config/LocalGlobalSetting.h"
#include "util/AtomicFile.h"
#include "util/GameUtil.h"

#include <algorithm>
#include <filesystem>
#include <limits>
#include <memory>
#include <utility>

namespace {

std::function<void()>& UnlockAdAction() {
    static std::function<void()> action;
    return action;
}

// The members of the stored record text that have the wrong type ("PrefsInfo.bestScore"). They read as their
// defaults; parsed here afresh, since the record cache hands out a text it has seen before without reading it.
std::vector<std::string> WrongTypeMembersOf(const std::string& text) {
    json_record::WrongTypeMembers wrong;
    const nlohmann::ordered_json json = nlohmann::ordered_json::parse(text, nullptr, false);
    prefs::PrefsInfo probe;
    if (json.is_object()) from_json(json, probe);
    return wrong.Members();
}

std::int32_t ClampCount(std::int64_t count) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(count, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

void GameData::Init() {
    LoadStoredRecord();
    HandleConfig();
    hasInit_ = true;
    ++prefsInfo.startAppCnt;
}

void GameData::LoadStoredRecord() {
    // Read the text first: an unreadable record must not silently become a fresh one.
    const std::string text = GetValue<std::string>(KEY_GAME_DATA, "");
    hasRecord_ = false;
    if (text.empty() || text == "null") return;
    if (auto stored = GetValue<std::shared_ptr<prefs::PrefsInfo>>(KEY_GAME_DATA, nullptr)) {
        // A copy: the parsed object is shared with every later reader of the same text.
        prefsInfo = *stored;
        hasRecord_ = true;
        // A member of the wrong type reads as its default, and the next save would write that over it.
        std::vector<std::string> entries;
        for (const std::string& member : WrongTypeMembersOf(text))
            entries.push_back("StringData \"" + UserKey(KEY_GAME_DATA) + "\": " + member + " has the wrong type");
        if (!entries.empty()) SaveFileStore::Instance().ReportUnreadable(entries);
        return;
    }
    // The next save writes over it, so keep the old text beside the save file (once for the same text).
    std::filesystem::path folder = SaveFileStore::Instance().FilePath().parent_path();
    if (folder.empty()) folder = engine::Paths::DataDir();
    bool earlier = false;
    std::string error;
    if (auto kept = KeepCopyAside(folder / UserKey(KEY_GAME_DATA), "corrupt", text, earlier, error)) {
        engine::Log::Error("GameData: the stored player record could not be read; a new one is started and the "
                           "old text is kept in " + kept->string() + (earlier ? " (kept before)" : ""));
    } else {
        engine::Log::Error("GameData: the stored player record could not be read and could not be kept beside " +
                           SaveFileStore::Instance().FilePath().string() + ": " + error);
    }
}

void GameData::HandleConfig() {
    if (!hasRecord_) {
        prefsInfo = prefs::PrefsInfo{};
        hasRecord_ = true;
    }
    if (prefsInfo.itemLists.empty()) prefsInfo.itemLists = LocalGlobalSetting::defalutItems;
    prefsInfo.lastLoginTime = GameUtil::Time::GetTimeStampByUtcNow();
}

void GameData::SaveData(bool writeIO) {
    if (!hasInit_) return;
    SetValue(KEY_GAME_DATA, prefsInfo);
    if (writeIO) SaveFileStore::Instance().Save();
}

std::string GameData::UserKey(const std::string& key) { return "user_" + key; }

prefs::PrefsInfo& GameData::Prefs() { return Instance().prefsInfo; }

std::int32_t GameData::BestScore() { return Prefs().bestScore; }
void GameData::SetBestScore(std::int32_t value) { Prefs().bestScore = value; }

bool GameData::HasFinishTutorial() { return Prefs().hasFinishTutorial; }
void GameData::SetHasFinishTutorial(bool value) {
    Prefs().hasFinishTutorial = value;
    if (!value) return;
    SystemPrefs::Instance().SetInt(KEY_IS_TUTORIAL, IS_TUTORIAL_DONE);
    // A copy, so an action that installs another one while running stays alive.
    if (const std::function<void()> unlock = UnlockAdAction()) unlock();
}

bool GameData::HasFirshMerge11() { return Prefs().hasFinishMerge11; }
void GameData::SetHasFirshMerge11(bool value) { Prefs().hasFinishMerge11 = value; }

bool GameData::HasFreeRedPack() { return Prefs().hasFreeRedPack; }
void GameData::SetHasFreeRedPack(bool value) { Prefs().hasFreeRedPack = value; }

bool GameData::HasUseItemHint() { return Prefs().hasUseItemHint; }
void GameData::SetHasUseItemHint(bool value) { Prefs().hasUseItemHint = value; }

std::int64_t GameData::LastLoginTime() { return Prefs().lastLoginTime; }
void GameData::SetLastLoginTime(std::int64_t value) { Prefs().lastLoginTime = value; }

const std::vector<std::int32_t>& GameData::Progress() { return Prefs().progress; }
void GameData::SetProgress(std::vector<std::int32_t> value) { Prefs().progress = std::move(value); }

std::int32_t GameData::GetItemCnt(ItemType type) {
    const auto& items = Prefs().itemLists;
    const auto it = items.find(static_cast<std::int32_t>(type));
    return it == items.end() ? 0 : it->second;
}

void GameData::SetItemCnt(ItemType type, std::int32_t value) {
    auto& items = Prefs().itemLists;
    const auto it = items.find(static_cast<std::int32_t>(type));
    if (it != items.end()) {
        it->second = std::max(value, 0);
    } else if (value > 0) {
        items.emplace(static_cast<std::int32_t>(type), value);
    }
}

void GameData::ChangeItemCnt(ItemType type, std::int32_t delta) {
    auto& items = Prefs().itemLists;
    const auto it = items.find(static_cast<std::int32_t>(type));
    if (it != items.end()) {
        // Summed wide, so a huge count saturates instead of wrapping negative.
        std::int32_t count = ClampCount(std::int64_t{it->second} + delta);
        if (delta < 0 && count < 0) count = 0;
        it->second = count;
    } else if (delta > 0) {
        items.emplace(static_cast<std::int32_t>(type), delta);
    }
}

bool GameData::HasEnoughItem(ItemType type, std::int32_t need) { return GetItemCnt(type) >= need; }

void GameData::SetUnlockAdAction(std::function<void()> action) { UnlockAdAction() = std::move(action); }
