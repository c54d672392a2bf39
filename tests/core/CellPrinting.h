#pragma once
// Cells print as "(x, y)" in test failures.

#include "engine/core/Math.h"

#include <ostream>

namespace engine {
inline void PrintTo(Vector2Int cell, std::ostream* out) { *out << '(' << cell.x << ", " << cell.y << ')'; }
}  // namespace engine
