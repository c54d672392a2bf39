#pragma once
// The player record as stored under "user_GamePrefs" in the save file: the JSON text of these members,
// in this order.

#include "config/JsonRecord.h"

#include <cstdint>
#include <map>
#include <vector>

namespace prefs {

struct PrefsInfo {
    std::int32_t version = 0;                        // carried, unused
    std::int32_t startAppCnt = 0;                    // launches: one more at every load of the record
    std::int64_t lastLoginTime = 0;                  // UTC seconds since 1970 of the last load
    bool hasFreeRedPack = true;                      // the next red packet opens without a video
    bool hasFinishTutorial = false;                  // the first-game tutorial is done
    bool hasFinishMerge11 = false;                   // an 11 was merged in the current game
    std::map<std::int32_t, std::int32_t> itemLists;  // item type -> count; {"0":3}
    bool hasUseItemHint = true;                      // the item hint is still to be shown
    std::int32_t bestScore = 0;
    std::int32_t score = 0;                          // carried, unused
    std::vector<std::int32_t> progress;              // a board layout array; carried, unused

    friend bool operator==(const PrefsInfo&, const PrefsInfo&) = default;
};

JSON_RECORD(PrefsInfo, version, startAppCnt, lastLoginTime, hasFreeRedPack, hasFinishTutorial, hasFinishMerge11,
            itemLists, hasUseItemHint, bestScore, score, progress)

}  // namespace prefs
