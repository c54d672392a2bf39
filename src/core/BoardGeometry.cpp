/*
 * Adapts the rules' neighbour search to engine coordinates, keeping its order because searches
 * break ties by it.
 */
#include "core/BoardGeometry.h"

std::vector<engine::Vector2Int> GetAdjacentCoords(engine::Vector2Int cell, engine::Vector2Int bricksCount) {
    std::vector<engine::Vector2Int> result;
    result.reserve(4);
    for (const rules::Cell next : rules::Neighbours(ToRulesCell(cell), bricksCount.x, bricksCount.y))
        result.push_back(ToBoardCell(next));
    return result;
}
