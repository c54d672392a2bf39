#pragma once
// The game's design: a portrait 1080 × 1920 screen, in design pixels. The host is opened at this size (app/, and
// the tests that run the game's screens); templates and scripts place things in it.

#include "engine/core/Math.h"

inline constexpr engine::Vector2Int kGameDesignSize{1080, 1920};
