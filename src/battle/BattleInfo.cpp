/*
 * Keeps the daily battle allowances and the opponent group across restarts, and renews them when
 * the local day changes.
 */
#include "battle/BattleInfo.h"

#include "battle/BattleClock.h"
#include "bus/Message.h"
#include "bus/MsgType.h"
#include "config/SystemPrefs.h"
#include "engine/core/Log.h"

#include <exception>

void BattleInfo::SaveData() {
    // Stamped before serialising, so the stored text carries the new time.
    lastSaveTime = BattleClock::LocalSeconds();
    SystemPrefs& store = SystemPrefs::Instance();
    store.SetString(kStoreKey, nlohmann::json(*this).dump());
    store.Flush();
}

std::optional<BattleInfo> BattleInfo::ReadData() {
    const std::string text = SystemPrefs::Instance().GetString(kStoreKey);
    if (text.empty()) return std::nullopt;
    BattleInfo info;
    try {
        info = nlohmann::json::parse(text).get<BattleInfo>();
    } catch (const std::exception&) {
        engine::Log::Error("BattleInfo: the stored battle counters cannot be read; starting without them");
        return std::nullopt;
    }
    // The reset stays in memory until the next SaveData.
    if (info.IsSavedOnOtherDay()) info.ResetData(false);
    return info;
}

void BattleInfo::SetInfo(const ThirdInnerSdk::BattleInfos& info) {
    if (lastNetInfo) {
        lastNetInfo->sig = info.sig;  // the rows and their fought marks stay as the player left them
    } else {
        lastNetInfo = info;
    }
    MaxAddCnt = info.videoCount;
    MaxBattleCnt = info.dayCount;
    // Only an unknown counter is filled: with 3 battles left, a reply of 5 per day sets the
    // maximum to 5 and leaves 3.
    if (leftBattleCnt == -1) leftBattleCnt = info.dayCount;
    if (leftAddCnt == -1) leftAddCnt = info.videoCount;
    SaveData();
}

void BattleInfo::ResetData(bool notify) {
    leftBattleCnt = MaxBattleCnt;
    leftAddCnt = MaxAddCnt;
    if (notify) NotifyUI();
    lastNetInfo.reset();
}

void BattleInfo::NotifyUI() { UI::Message::Send(UI::MsgType::BATTLE_REFRESH_UI); }

bool BattleInfo::IsSavedOnOtherDay() const {
    if (lastSaveTime <= 0) return false;
    // Any different day counts, so a clock set back also triggers the reset.
    return BattleClock::LocalDay(lastSaveTime) != BattleClock::LocalDay(BattleClock::LocalSeconds());
}
