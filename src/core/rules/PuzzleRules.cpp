/*
 * Works out turns on a board of plain numbers by splitting each step into a plan, which only reads
 * the board, and an apply, which changes it. Merges come from two breadth-first searches: one
 * gathers the tapped group, the other finds each brick's way to the target. Settle and Refill then
 * change the board and return the moves they made, so a caller can replay them. Refill expects
 * settled columns if its drops are to land on bricks, and CheckTurnEnd reads the board as it
 * stands.
 */
#include "core/rules/PuzzleRules.h"

#include "core/rules/BoardWave.h"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace rules {

namespace {

using Wave = BasicWaveAlgorithm<Cell>;

// Columns are stored one after another: with 5 rows, cell (2, 3) is at 2 * 5 + 3 = 13. There is no
// bounds check here, so At and Put test Contains first.
std::size_t IndexOf(Cell cell, int rows) { return static_cast<std::size_t>(cell.x * rows + cell.y); }

}  // namespace

// The members initialise in declaration order, so numbers_ is sized from the clamped dimensions; a
// negative one gives a board without cells.
Board::Board(int columns, int rows)
    : columns_(std::max(0, columns)),
      rows_(std::max(0, rows)),
      numbers_(static_cast<std::size_t>(columns_ * rows_), 0) {}

std::optional<Board> Board::FromLayout(std::span<const int> numbers, int columns, int rows) {
    Board board(columns, rows);
    if (numbers.size() != board.numbers_.size()) return std::nullopt;
    for (std::size_t i = 0; i < numbers.size(); ++i) board.numbers_[i] = std::max(0, numbers[i]);
    return board;
}

int Board::At(Cell cell) const { return Contains(cell) ? numbers_[IndexOf(cell, rows_)] : 0; }

void Board::Put(Cell cell, int number) {
    if (Contains(cell)) numbers_[IndexOf(cell, rows_)] = std::max(0, number);
}

// A board without cells counts as full, so CheckTurnEnd answers Over for it.
bool Board::IsFull() const {
    return std::all_of(numbers_.begin(), numbers_.end(), [](int number) { return number > 0; });
}

int Board::Highest() const { return numbers_.empty() ? 0 : *std::max_element(numbers_.begin(), numbers_.end()); }

std::vector<Cell> Neighbours(Cell cell, int columns, int rows) {
    const Cell candidates[] = {
        {cell.x, cell.y + 1},  // above
        {cell.x, cell.y - 1},  // below
        {cell.x - 1, cell.y},  // left
        {cell.x + 1, cell.y},  // right
    };
    std::vector<Cell> result;
    result.reserve(4);
    // Both bounds checked, so even a cell off the board never leads a search outside it.
    for (const Cell next : candidates) {
        if (next.x >= 0 && next.x < columns && next.y >= 0 && next.y < rows) result.push_back(next);
    }
    return result;
}

namespace {

// The returned callable keeps a reference to the board, so it must not outlive it.
auto AdjacentOn(const Board& board) {
    return [&board](Cell cell) { return Neighbours(cell, board.Columns(), board.Rows()); };
}

// The test for number > 0 keeps a search begun on an empty cell from gathering the empty cells
// around it.
auto Holds(int number) {
    return [number](int content) { return number > 0 && content == number; };
}

}  // namespace

std::vector<Cell> SameNumberArea(const Board& board, Cell cell) {
    return Wave::GetArea(board, cell, AdjacentOn(board), Holds(board.At(cell)));
}

std::optional<Merge> PlanMerge(const Board& board, Cell target) {
    const int number = board.At(target);
    if (number <= 0) return std::nullopt;
    std::vector<Cell> group = SameNumberArea(board, target);
    if (group.size() < 2) return std::nullopt;

    Merge merge{target, number, MergedNumber(number), std::move(group), {}};
    // Index 0 is the target itself, which does not slide.
    for (std::size_t i = 1; i < merge.group.size(); ++i) {
        const Cell from = merge.group[i];
        std::vector<Cell> path = Wave::GetPath(board, from, target, AdjacentOn(board), Holds(number));
        // The path begins with the brick's own cell, which is no step. With equal bricks at (0,
        // 0), (0, 1) and (1, 1) and the target at (1, 1), the brick at (0, 0) keeps the steps (0,
        // 1), (1, 1).
        if (!path.empty()) path.erase(path.begin());
        merge.slides.push_back({from, std::move(path)});
    }
    return merge;
}

// Trusts the plan without checking it again, so the board must still be the one PlanMerge read.
void ApplyMerge(Board& board, const Merge& merge) {
    for (std::size_t i = 1; i < merge.group.size(); ++i) board.Put(merge.group[i], 0);
    board.Put(merge.target, merge.result);
}

std::optional<Cell> FindTopNumber(const Board& board) {
    for (int x = 0; x < board.Columns(); ++x) {
        for (int y = 0; y < board.Rows(); ++y) {
            if (board.At({x, y}) >= kTopNumber) return Cell{x, y};
        }
    }
    return std::nullopt;
}

std::vector<Fall> Settle(Board& board) {
    std::vector<Fall> falls;
    for (int x = 0; x < board.Columns(); ++x) {
        // Must run upwards, so lower bricks have already landed. A column 0, 2, 0, 3 from the
        // bottom moves the 2 to row 0, then the 3 from row 3 to row 1.
        for (int y = 0; y < board.Rows(); ++y) {
            const int number = board.At({x, y});
            if (number <= 0) continue;
            int to = y;
            while (to - 1 >= 0 && board.At({x, to - 1}) <= 0) --to;
            if (to == y) continue;
            board.Put({x, y}, 0);
            board.Put({x, to}, number);
            falls.push_back({{x, y}, {x, to}});
        }
    }
    return falls;
}

int NextNumber(const Board& board, const Random& random) {
    // The upper bound is exclusive: an empty board draws 1 to 3, and a highest number of 9 draws 1
    // to 5.
    const int highest = std::clamp(board.Highest(), 4, 6);
    return random(1, highest);
}

std::vector<Drop> Refill(Board& board, const Random& random) {
    std::vector<Drop> drops;
    int lowestGap = board.Rows();
    for (int y = 0; y < board.Rows(); ++y) {
        for (int x = 0; x < board.Columns(); ++x) {
            if (board.At({x, y}) > 0) continue;
            // Rows are visited bottom first, so the first gap fixes this value before any drop is
            // recorded. With 5 rows and the lowest gap in row 3, cells in rows 3 and 4 start from
            // rows 5 and 6, both falling 2.
            lowestGap = std::min(lowestGap, y);
            const int number = NextNumber(board, random);
            board.Put({x, y}, number);
            drops.push_back({{x, y}, number, y + board.Rows() - lowestGap});
        }
    }
    return drops;
}

Board StartingBoard(int columns, int rows, const Random& random) {
    Board board(columns, rows);
    for (int x = 0; x < board.Columns(); ++x) {
        // The board starts empty and each draw stays below the bound of 4, so the bound never
        // rises and the numbers are 1 to 3.
        for (int y = 0; y < board.Rows(); ++y) board.Put({x, y}, NextNumber(board, random));
    }
    return board;
}

std::optional<Cell> FindMove(const Board& board) {
    for (int x = 0; x < board.Columns(); ++x) {
        for (int y = 0; y < board.Rows(); ++y) {
            if (board.At({x, y}) > 0 && SameNumberArea(board, {x, y}).size() >= 2) return Cell{x, y};
        }
    }
    return std::nullopt;
}

std::optional<Magnet> PlanMagnet(const Board& board) {
    Magnet magnet;
    for (int x = 0; x < board.Columns(); ++x) {
        for (int y = 0; y < board.Rows(); ++y) {
            const int number = board.At({x, y});
            if (number <= 0) continue;
            // A lower number discards the cells gathered so far, and the line after this block
            // adds the current one. Scanning 3, 2, 5, 2 leaves the two cells holding 2.
            if (magnet.cells.empty() || number < magnet.number) {
                magnet.number = number;
                magnet.cells.clear();
            }
            if (number == magnet.number) magnet.cells.push_back({x, y});
        }
    }
    if (magnet.cells.empty()) return std::nullopt;
    return magnet;
}

void ApplyMagnet(Board& board, const Magnet& magnet) {
    for (const Cell cell : magnet.cells) board.Put(cell, 0);
}

TurnEnd CheckTurnEnd(const Board& board) {
    // The move test comes first, so a full board that still has a group plays on.
    if (FindMove(board)) return TurnEnd::Playing;
    return board.IsFull() ? TurnEnd::Over : TurnEnd::Refilling;
}

}  // namespace rules
