#pragma once
// The kinds of native-ad slot a view may show.

#include <cstdint>

enum class NativeAdType : std::int32_t {
    None = 0,
    Banner = 1,         // served by the banner format
    LevelComplete = 2,  // served by the native card
};
