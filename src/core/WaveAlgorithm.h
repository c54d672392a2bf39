#pragma once
// The area and path searches on the engine's cells (the controller's bricks, the alternate mode's moves).
// The searches themselves are the plain ones of core/rules/BoardWave.h.

#include "core/rules/BoardWave.h"

#include "engine/core/Math.h"

using WaveAlgorithm = BasicWaveAlgorithm<engine::Vector2Int>;
