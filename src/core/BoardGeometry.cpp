#include "core/BoardGeometry.h"

std::vector<engine::Vector2Int> GetAdjacentCoords(engine::Vector2Int cell, engine::Vector2Int bricksCount) {
    const engine::Vector2Int candidates[] = {
        {cell.x, cell.y + 1},  // above
        {cell.x, cell.y - 1},  // below
        {cell.x - 1, cell.y},  // left
        {cell.x + 1, cell.y},  // right
    };
    std::vector<engine::Vector2Int> result;
    result.reserve(4);
    // Both bounds checked, so even a cell off the board never leads a search outside it.
    for (const engine::Vector2Int next : candidates) {
        if (IsInsideBoard(next, bricksCount)) result.push_back(next);
    }
    return result;
}
