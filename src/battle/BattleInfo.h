#pragma once
// BattleInfo: the player's battle counters and the opponent group they came with, kept as JSON under
// "KEY_VESKOBATTLEINFO" in the system preference store. A new local calendar day resets both allowances to the
// group's daily figures and drops the group (on reading, or while running through TOMORROW_COMMING).
//
//   std::optional<BattleInfo> info = BattleInfo::ReadData();   // none when nothing is stored
//   info->SetInfo(reply);                                        // a BATTLE_INFOS reply; saves
//
// Main thread only.

#include "backend/protocol/ReplyRecords.h"
#include "config/JsonRecord.h"

#include <cstdint>
#include <optional>
#include <string>

// The constants of the battle mode.
struct BattleDefine {
    // History entry types.
    static constexpr int32_t TYPE_FIGHT = 0;
    static constexpr int32_t TYPE_DELETED = 1;
    static constexpr int32_t TYPE_FIGHT_BACK = 2;
    // Heartbeat statuses.
    static constexpr int32_t STATUS_SAFE = 10;
    static constexpr int32_t STATUS_DELETED = 11;  // the player was robbed
    static constexpr int32_t STATUS_DELETED_AND_CHECKED = 12;
};

struct BattleInfo {
    static constexpr const char* kStoreKey = "KEY_VESKOBATTLEINFO";

    std::optional<ThirdInnerSdk::BattleInfos> lastNetInfo;  // the held opponent group
    int64_t lastAddCntTime = 0;   // UTC milliseconds of the last extra battle gained by video
    int32_t leftBattleCnt = -1;   // battles left today; -1 = not yet known
    int32_t leftAddCnt = -1;      // extra battles by video left today; -1 = not yet known
    int64_t lastSaveTime = -1;    // local wall-clock seconds (read as if UTC) of the last save; -1 = never
    int32_t MaxBattleCnt = 0;     // battles per day (the group's dayCount)
    int32_t MaxAddCnt = 0;        // extra battles per day (the group's videoCount)

    // Stamps lastSaveTime with the local wall clock, writes the record and flushes.
    void SaveData();
    // The stored record (the day change applied when it was saved on an earlier day), or none.
    static std::optional<BattleInfo> ReadData();
    // A group reply: refreshes only `sig` of a held group (its rows and their hasBattle marks stay), or becomes
    // the group; takes the daily figures, fills unknown counters; saves.
    void SetInfo(const ThirdInnerSdk::BattleInfos& info);
    // The day change: allowances back to the daily figures, the group dropped; BATTLE_REFRESH_UI when `notify`.
    // Not saved by itself.
    void ResetData(bool notify);
    // Sends BATTLE_REFRESH_UI (no payload).
    static void NotifyUI();

    // True when `lastSaveTime` is set and falls on another local calendar day than now.
    bool IsSavedOnOtherDay() const;
};

JSON_RECORD(BattleInfo, lastNetInfo, lastAddCntTime, leftBattleCnt, leftAddCnt, lastSaveTime, MaxBattleCnt, MaxAddCnt)
