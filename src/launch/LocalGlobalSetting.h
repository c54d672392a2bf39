#pragma once
// Application-wide constants.
//
// Header-only on purpose: the player record (config/) reads the starting items from here, and config/ sits
// below launch/, so nothing config/ needs may move into a .cpp of launch/.

#include <cstdint>
#include <map>

struct LocalGlobalSetting {
    // Item counts a new player starts with, by item type: three magnets (ItemType::Magnetic = 0).
    static inline const std::map<std::int32_t, std::int32_t> defalutItems{{0, 3}};
};
