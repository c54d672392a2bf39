#pragma once
// The kinds of counted items a player owns; their counts live in the player record (GameData).

#include <cstdint>

enum class ItemType : std::int32_t {
    Magnetic = 0,
    Heart = 1,
};
