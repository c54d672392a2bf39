/*
 * Works out paths, merges and placements on a plain Board of numbers, where 0 is an empty cell,
 * without touching the scene. Planning is separate from applying: PlanMerge only reads the board,
 * so a caller can animate the plan or hand it to ApplyMerge.
 */
#include "movemerge/MoveMergeRules.h"

#include "core/rules/BoardWave.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

namespace movemerge {

namespace {

using Wave = BasicWaveAlgorithm<Cell>;

// Holds the board by reference, so the result must not outlive it.
auto AdjacentOn(const Board& board) {
    return [&board](Cell cell) { return rules::Neighbours(cell, board.Columns(), board.Rows()); };
}

}  // namespace

// The upper bound is exclusive, so shifts of 0 to 3 give 1, 2, 4 or 8.
int NewNumber(const rules::Random& random) { return 1 << random(0, 4); }

// The exponent of a power of two: 1 gives 0, 8 gives 3 and 32 gives 5. Numbers below 1 have no
// usable logarithm and give 0.
int PictureIndex(int number) {
    if (number < 1) return 0;
    return static_cast<int>(std::lround(std::log2(static_cast<double>(number))));
}

std::vector<Cell> FindPath(const Board& board, Cell from, Cell to) {
    // The bounds are tested before At reads the target cell.
    if (!board.Contains(from) || !board.Contains(to) || board.At(to) != 0) return {};
    return Wave::GetPath(board, from, to, AdjacentOn(board), [](int content) { return content == 0; });
}

std::optional<Merge> PlanMerge(const Board& board, Cell target, int bricksToMerge) {
    const int number = board.At(target);
    if (number <= 0) return std::nullopt;
    std::vector<Cell> group = rules::SameNumberArea(board, target);
    // At least two bricks are needed, however low `bricksToMerge` is set.
    if (static_cast<int>(group.size()) < std::max(2, bricksToMerge)) return std::nullopt;
    Merge merge{target, number, number * bricksToMerge, std::move(group), {}};
    // Relies on the area search listing the target first, as ApplyMerge does too.
    for (std::size_t i = 1; i < merge.group.size(); ++i) {
        const Cell from = merge.group[i];
        std::vector<Cell> path =
            Wave::GetPath(board, from, target, AdjacentOn(board), [number](int content) { return content == number; });
        // Drops the brick's own cell, leaving only the steps it has to take.
        if (!path.empty()) path.erase(path.begin());
        merge.slides.push_back({from, std::move(path)});
    }
    return merge;
}

void ApplyMerge(Board& board, const Merge& merge) {
    for (std::size_t i = 1; i < merge.group.size(); ++i) board.Put(merge.group[i], 0);
    board.Put(merge.target, merge.result);
}

std::vector<Cell> EmptyCells(const Board& board) {
    std::vector<Cell> cells;
    for (int x = 0; x < board.Columns(); ++x) {
        for (int y = 0; y < board.Rows(); ++y) {
            if (board.At({x, y}) == 0) cells.push_back({x, y});
        }
    }
    return cells;
}

std::optional<Cell> RandomEmptyCell(const Board& board, const rules::Random& random) {
    const std::vector<Cell> cells = EmptyCells(board);
    if (cells.empty()) return std::nullopt;
    // The exclusive bound equals the list size, so the index stays within it.
    return cells[static_cast<std::size_t>(random(0, static_cast<int>(cells.size())))];
}

std::vector<Placement> StartingBricks(int columns, int rows, const rules::Random& random) {
    Board board(columns, rows);
    std::vector<Placement> placements;
    for (const int number : kStartingNumbers) {
        const std::optional<Cell> cell = RandomEmptyCell(board, random);
        if (!cell) break;
        // Marks the cell as taken, so the next draw cannot choose it again.
        board.Put(*cell, number);
        placements.push_back({*cell, number});
    }
    return placements;
}

}  // namespace movemerge
