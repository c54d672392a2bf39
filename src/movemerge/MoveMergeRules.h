#pragma once
// The rules of the move-and-merge mode on plain numbers: the player moves one brick along a free path to an
// empty cell; four or more equal bricks touching merge into one worth four times as much; a move without a merge
// brings new bricks. Numbers are powers of two. Nothing here knows bricks, the engine or time: the controller
// asks these rules and animates what they answer. Cells and scans as in core/rules/PuzzleRules.h.

#include "core/rules/PuzzleRules.h"

#include <optional>
#include <vector>

namespace movemerge {

using rules::Board;
using rules::Cell;

// The smallest group that merges; also what the merged number is multiplied by.
inline constexpr int kBricksToMerge = 4;
// How many new bricks a move without a merge brings (the preview row).
inline constexpr int kNextBricksCount = 3;
// What a new game starts with, each on its own random cell.
inline constexpr int kStartingNumbers[] = {2, 4, 8, 16, 32};

// A new brick's number: 2^k with k uniform in 0 .. 3 (1, 2, 4 or 8).
int NewNumber(const rules::Random& random);
// The picture of a number: the nearest whole number to log2(number); 0 for numbers below 1.
int PictureIndex(int number);

// A shortest path from `from` to `to` through empty cells, both ends included (ties broken by the neighbour
// order). Fewer than 2 cells means there is no move: `to` holds a brick, is walled off, or is `from` itself.
std::vector<Cell> FindPath(const Board& board, Cell from, Cell to);

// A merge of the group at `target`: the group's cells (target first), how each other brick slides in, and the
// number the target becomes.
struct Merge {
    Cell target;
    int number = 0;
    int result = 0;  // number × bricksToMerge
    std::vector<Cell> group;
    std::vector<rules::Slide> slides;
};
// The merge at `target`; none when its same-number group has fewer than `bricksToMerge` bricks.
std::optional<Merge> PlanMerge(const Board& board, Cell target, int bricksToMerge = kBricksToMerge);
// The board after the merge: the other cells of the group emptied, the target multiplied.
void ApplyMerge(Board& board, const Merge& merge);

// The empty cells in scan order (x outer, y inner).
std::vector<Cell> EmptyCells(const Board& board);
// A uniformly random empty cell; none on a full board.
std::optional<Cell> RandomEmptyCell(const Board& board, const rules::Random& random);

// Where a new game's starting numbers go: kStartingNumbers on distinct uniformly random cells, in that order.
struct Placement {
    Cell cell;
    int number = 0;
};
std::vector<Placement> StartingBricks(int columns, int rows, const rules::Random& random);

}  // namespace movemerge
