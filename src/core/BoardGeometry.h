#pragma once
// The board's cells as plain numbers: which cells neighbour which, where a cell sits in a layout array,
// and the fixed tutorial board. Cells are (x, y): x the column from the left, y the row from the bottom.

#include "core/rules/PuzzleRules.h"

#include "engine/core/Math.h"

#include <array>
#include <vector>

// The board the tutorial is drawn for: 5 columns and 5 rows.
inline constexpr engine::Vector2Int TUTORIAL_BOARD_SIZE{5, 5};

// The fixed tutorial board as a layout array (entry of (x, y) at x * rows + y; numbers, no empty cell).
inline constexpr std::array<int, 25> TUTORIAL_BOARD{
    1, 3, 1, 1, 2,  // x = 0, y = 0..4
    3, 3, 1, 1, 2,  // x = 1
    3, 2, 1, 1, 2,  // x = 2
    1, 2, 2, 3, 3,  // x = 3
    4, 3, 1, 3, 3,  // x = 4
};

// Whether `cell` lies on a board of `bricksCount` (columns, rows).
constexpr bool IsInsideBoard(engine::Vector2Int cell, engine::Vector2Int bricksCount) {
    return cell.x >= 0 && cell.x < bricksCount.x && cell.y >= 0 && cell.y < bricksCount.y;
}

// The neighbours of `cell` on a board of `bricksCount` (columns, rows), in the order every search
// breaks ties by: above, below, left, right; only those inside the board, never diagonals.
std::vector<engine::Vector2Int> GetAdjacentCoords(engine::Vector2Int cell, engine::Vector2Int bricksCount);

// Index of `cell` in a layout array of a board with `rows` rows: column by column, each from the bottom up.
constexpr int GetLayoutIndex(engine::Vector2Int cell, int rows) { return cell.x * rows + cell.y; }

// The cell of entry `index` of a layout array of a board with `rows` rows (rows > 0).
constexpr engine::Vector2Int GetLayoutCell(int index, int rows) { return {index / rows, index % rows}; }

// The same cell for the rules and for the engine.
constexpr rules::Cell ToRulesCell(engine::Vector2Int cell) { return {cell.x, cell.y}; }
constexpr engine::Vector2Int ToBoardCell(rules::Cell cell) { return {cell.x, cell.y}; }
