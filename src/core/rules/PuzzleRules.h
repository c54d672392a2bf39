#pragma once
// The rules of the puzzle on plain numbers: a board of whole numbers (0 an empty cell), the group a tap takes,
// what a merge makes and how its bricks slide, the fall, the refill, the magnet, the end of a game and the 11. Nothing here
// knows bricks, the engine or time: the controller asks these rules and then animates what they answer.
//
// Cells are (x, y): x the column from the left, y the row from the bottom. Every scan of the board runs x outer,
// y inner unless said otherwise, and every search breaks ties by the neighbour order above, below, left, right.

#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace rules {

struct Cell {
    int x = 0;
    int y = 0;
    friend bool operator==(Cell, Cell) = default;
};

// The number that is celebrated and taken off the board.
inline constexpr int kTopNumber = 11;

// A uniform whole number from `min` up to, not including, `maxExclusive`. The game passes its seeded generator,
// so one seed deals the same boards.
using Random = std::function<int(int min, int maxExclusive)>;

class Board {
public:
    explicit Board(int columns = 5, int rows = 5);
    // A board from a layout array (entry of (x, y) at x * rows + y, a value ≤ 0 an empty cell); empty when its
    // length is not columns × rows.
    static std::optional<Board> FromLayout(std::span<const int> numbers, int columns = 5, int rows = 5);

    int Columns() const { return columns_; }
    int Rows() const { return rows_; }
    bool Contains(Cell cell) const { return cell.x >= 0 && cell.x < columns_ && cell.y >= 0 && cell.y < rows_; }
    // The number in `cell`: 0 when it is empty or off the board.
    int At(Cell cell) const;
    int operator()(int x, int y) const { return At({x, y}); }
    // Puts `number` into `cell` (0 empties it); a cell off the board is left alone.
    void Put(Cell cell, int number);
    bool IsFull() const;
    // The highest number on the board (0 when it is empty).
    int Highest() const;
    // The layout array (entry of (x, y) at x * rows + y).
    const std::vector<int>& Layout() const { return numbers_; }

private:
    int columns_;
    int rows_;
    std::vector<int> numbers_;
};

// The neighbours of `cell` on a board of that size, in the order every search breaks ties by: above, below,
// left, right; only those on the board.
std::vector<Cell> Neighbours(Cell cell, int columns, int rows);

// The group a tap on `cell` takes: the cell first, then every cell of the same number joined to it, in search
// order. Just [cell] for an empty cell or a lone number.
std::vector<Cell> SameNumberArea(const Board& board, Cell cell);

// A brick of the group sliding into the merge: where it starts and the cells it steps through (the last is
// the target).
struct Slide {
    Cell from;
    std::vector<Cell> steps;
};

// The number a merged group of `number` makes, and the points it scores, whatever the group's size.
constexpr int MergedNumber(int number) { return number + 1; }

// A merge of the group at `target` into the brick there.
struct Merge {
    Cell target;
    int number = 0;             // of the group
    int result = 0;             // MergedNumber(number)
    std::vector<Cell> group;    // the target first, then the others in search order
    std::vector<Slide> slides;  // one per other cell of the group, in search order
    int GroupSize() const { return static_cast<int>(group.size()); }
};

// The merge a second tap on `target` makes; none when the cell is empty or its group is a single brick.
// Every path is found on the board as it is before any cell empties.
std::optional<Merge> PlanMerge(const Board& board, Cell target);
// The board after the merge: the group's other cells emptied, the target one number higher.
void ApplyMerge(Board& board, const Merge& merge);

// The first cell holding kTopNumber or more, if any.
std::optional<Cell> FindTopNumber(const Board& board);

// One brick falling into a gap below it.
struct Fall {
    Cell from;
    Cell to;
};
// Every brick falls straight down as far as its column is empty below it; the bricks fall from the bottom up,
// so each lands on the ones that fell before it. The board is changed; the falls come in that order.
std::vector<Fall> Settle(Board& board);

// A new brick's number: uniform in 1 .. m - 1, m the highest number on the board clamped to 4 .. 6.
int NextNumber(const Board& board, const Random& random);

// A new brick dropping into an empty cell from `fromRow` (above the board).
struct Drop {
    Cell cell;
    int number = 0;
    int fromRow = 0;
};
// Fills every empty cell, the bottom row first and each row left to right, each number drawn on the board as
// filled so far. Every drop falls the same number of rows (the rows from the lowest gap up), so all land
// together. The board is changed.
std::vector<Drop> Refill(Board& board, const Random& random);

// A new game's board: every cell drawn in scan order, each on the board as filled so far.
Board StartingBoard(int columns, int rows, const Random& random);

// The first cell, in scan order, whose group has two bricks or more (what automatic play taps).
std::optional<Cell> FindMove(const Board& board);

// A magnet: every brick of the lowest number on the board leaves it. Nothing rises and nothing scores; the
// columns then fall and refill as after a merge (Settle, Refill).
struct Magnet {
    int number = 0;           // the lowest number on the board
    std::vector<Cell> cells;  // every cell holding it, in scan order
};
// What a magnet would take; none when the board holds no brick (a magnet would take nothing, so none is spent).
std::optional<Magnet> PlanMagnet(const Board& board);
// The board after the magnet: its cells emptied.
void ApplyMagnet(Board& board, const Magnet& magnet);

// What the end of a turn finds.
enum class TurnEnd {
    Playing,    // a group of two or more is left
    Refilling,  // no group, but a gap: another turn is still falling or refilling and tests again itself
    Over,       // a full board without a group: the game is over
};
TurnEnd CheckTurnEnd(const Board& board);

}  // namespace rules
