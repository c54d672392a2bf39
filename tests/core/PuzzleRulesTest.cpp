// The puzzle's rules on plain numbers, with no engine: merges of each group shape, falls, the refill's numbers,
// the end of a game and the 11.
#include "core/rules/PuzzleRules.h"

#include "core/BoardGeometry.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <ostream>
#include <utility>
#include <vector>

namespace rules {
// GoogleTest looks for PrintTo, and std::vector for operator==, in the namespace of the element
// type. Both helpers therefore sit in rules; in the unnamed namespace below they would not be
// found. With this one a failed comparison prints a cell as (2, 0).
inline void PrintTo(Cell cell, std::ostream* out) { *out << '(' << cell.x << ", " << cell.y << ')'; }
// Lets whole slide lists be compared with ==. The order of the steps counts: two paths through the
// same cells in another order are different slides.
inline bool operator==(const Slide& a, const Slide& b) { return a.from == b.from && a.steps == b.steps; }
}  // namespace rules

namespace {

using rules::Board;
using rules::Cell;
using Cells = std::vector<Cell>;
// A board as the player sees it: the top row (y = 4) first; 0 is an empty cell.
using Rows = std::array<std::array<int, 5>, 5>;

// Turns the picture upside down while filling the board: row y comes from entry 4 - y, so the last
// row written is the floor. In the first merge case the 3 at index 1 of the last row lands in cell
// (1, 0).
Board FromRows(const Rows& rowsTopFirst) {
    Board board;
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 5; ++x)
            board.Put({x, y}, rowsTopFirst[static_cast<std::size_t>(4 - y)][static_cast<std::size_t>(x)]);
    }
    return board;
}

// A full board without a single pair: 1 + (x + 2y) mod 4 (neighbours differ by 1 across and by 2 up).
Board QuietBoard() {
    // The bottom row reads 1 2 3 4 1 and the one above it 3 4 1 2 3. A step of 1 or 2 modulo 4 is
    // never 0, so no neighbours match. The highest number is 4, and tests overwrite single cells
    // to add just the pair, gap or high number they need.
    Board board;
    for (int x = 0; x < 5; ++x) {
        for (int y = 0; y < 5; ++y) board.Put({x, y}, 1 + (x + 2 * y) % 4);
    }
    return board;
}

// A generator that answers a fixed list of numbers in turn and remembers every range it was asked for.
struct ScriptedRandom {
    explicit ScriptedRandom(std::vector<int> script = {}) : answers(std::move(script)) {}

    std::vector<int> answers;
    // One (min, maxExclusive) entry per call, in call order, so a test can check how many numbers
    // were drawn as well as the limits of each draw.
    std::vector<std::pair<int, int>> asked;
    // Counts calls and never goes back; the modulo in Source makes a short script start over. It
    // is shared by every generator taken from the same object.
    std::size_t next = 0;

    // The returned function holds a pointer to this object, so the object must outlive it and stay
    // where it is. Answers are read at call time, which lets a test fill the script after
    // construction. An empty script answers the lower limit, and scripted answers are not checked
    // against the range.
    rules::Random Source() {
        return [this](int min, int maxExclusive) {
            asked.emplace_back(min, maxExclusive);
            return answers.empty() ? min : answers[next++ % answers.size()];
        };
    }
};

// ---- merges ----

struct MergeCase {
    const char* name;
    Rows rows;
    // The tapped cell: the result appears here and the other bricks of the group slide towards it.
    Cell target;
    int result;
    // The order matters, since it is compared as a list: the target first, then the cells as the
    // search reaches them, nearer ones before farther ones.
    Cells group;
    // One slide for each brick of the group except the target, in group order. The steps leave out
    // the starting cell and end with the target, so the far end of the L, (0, 2), lists (0, 1),
    // (0, 0), (1, 0).
    std::vector<rules::Slide> slides;
    // The board right after the merge and before any fall: bricks may hang over empty cells here,
    // as the 5 at (1, 1) does in the T case.
    Rows after;
};

// Plans each merge, checks every part of the plan, then applies it and compares the board. Settle
// is left out on purpose of the sequence, so a wrong result can't be hidden by bricks moving
// afterwards.
TEST(PuzzleRulesTest, MergeOfEachGroupShape) {
    const MergeCase cases[] = {
        {"a pair across",
         {{{0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 3, 3, 4, 0}}},
         {2, 0}, 4, {{2, 0}, {1, 0}}, {{{1, 0}, {{2, 0}}}},
         {{{0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 4, 4, 0}}}},
        {"a column of three into its foot",
         {{{0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {5, 0, 0, 0, 0}, {5, 0, 0, 0, 0}, {5, 0, 0, 0, 0}}},
         {0, 0}, 6, {{0, 0}, {0, 1}, {0, 2}}, {{{0, 1}, {{0, 0}}}, {{0, 2}, {{0, 1}, {0, 0}}}},
         {{{0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {6, 0, 0, 0, 0}}}},
        {"a row of three into its middle, left before right",
         {{{0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {2, 2, 2, 0, 0}, {0, 0, 0, 0, 0}}},
         {1, 1}, 3, {{1, 1}, {0, 1}, {2, 1}}, {{{0, 1}, {{1, 1}}}, {{2, 1}, {{1, 1}}}},
         {{{0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 3, 0, 0, 0}, {0, 0, 0, 0, 0}}}},
        {"an L into its foot: the far end steps three times",
         {{{0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {1, 0, 0, 0, 0}, {1, 0, 0, 0, 0}, {1, 1, 0, 0, 0}}},
         {1, 0}, 2, {{1, 0}, {0, 0}, {0, 1}, {0, 2}},
         {{{0, 0}, {{1, 0}}}, {{0, 1}, {{0, 0}, {1, 0}}}, {{0, 2}, {{0, 1}, {0, 0}, {1, 0}}}},
         {{{0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 2, 0, 0, 0}}}},
        {"a square: the far corner goes below before left",
         {{{0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 7, 7, 0, 0}, {0, 7, 7, 0, 0}, {0, 0, 0, 0, 0}}},
         {1, 1}, 8, {{1, 1}, {1, 2}, {2, 1}, {2, 2}},
         {{{1, 2}, {{1, 1}}}, {{2, 1}, {{1, 1}}}, {{2, 2}, {{2, 1}, {1, 1}}}},
         {{{0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 8, 0, 0, 0}, {0, 0, 0, 0, 0}}}},
        {"a T into its stem",
         {{{0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {4, 4, 4, 0, 0}, {0, 4, 0, 0, 0}, {0, 0, 0, 0, 0}}},
         {1, 1}, 5, {{1, 1}, {1, 2}, {0, 2}, {2, 2}},
         {{{1, 2}, {{1, 1}}}, {{0, 2}, {{1, 2}, {1, 1}}}, {{2, 2}, {{1, 2}, {1, 1}}}},
         {{{0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 5, 0, 0, 0}, {0, 0, 0, 0, 0}}}},
        {"two 10s make the 11",
         {{{0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 10, 0}, {0, 0, 0, 10, 0}}},
         {3, 1}, 11, {{3, 1}, {3, 0}}, {{{3, 0}, {{3, 1}}}},
         {{{0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 11, 0}, {0, 0, 0, 0, 0}}}},
    };
    for (const MergeCase& c : cases) {
        Board board = FromRows(c.rows);
        const std::optional<rules::Merge> merge = rules::PlanMerge(board, c.target);
        // Must be an ASSERT: the lines below dereference the plan, which is empty when nothing
        // merges.
        ASSERT_TRUE(merge) << c.name;
        EXPECT_EQ(merge->target, c.target) << c.name;
        // The plan keeps the number the group had, one below the result: the pair of 3s has number
        // 3 and result 4.
        EXPECT_EQ(merge->number, c.result - 1) << c.name;
        EXPECT_EQ(merge->result, c.result) << c.name;
        EXPECT_EQ(merge->group, c.group) << c.name;
        EXPECT_EQ(merge->GroupSize(), static_cast<int>(c.group.size())) << c.name;
        EXPECT_TRUE(merge->slides == c.slides) << c.name;
        rules::ApplyMerge(board, *merge);
        EXPECT_EQ(board.Layout(), FromRows(c.after).Layout()) << c.name;
    }
}

// Follows one tap through plan, merge and settling. The new 2 appears at (0, 3), but (0, 2) below
// it was emptied by the same merge, so it drops one row and the 2 from (0, 4) lands on top of it.
// Columns 1 and 2 each lost two cells, so their top bricks fall two rows.
TEST(PuzzleRulesTest, TheSixOnesOfTheTutorialMergeIntoTheTappedCellAndTheTopRowFalls) {
    Board board = *Board::FromLayout(TUTORIAL_BOARD);
    const std::optional<rules::Merge> merge = rules::PlanMerge(board, {0, 3});
    ASSERT_TRUE(merge);
    EXPECT_EQ(merge->group, (Cells{{0, 3}, {0, 2}, {1, 3}, {1, 2}, {2, 3}, {2, 2}}));
    // (2, 2) goes up first: above comes before left, and (2, 3) is dequeued before (1, 2).
    EXPECT_EQ(merge->slides.back().steps, (Cells{{2, 3}, {1, 3}, {0, 3}}));
    rules::ApplyMerge(board, *merge);
    const std::vector<rules::Fall> falls = rules::Settle(board);
    // Falls are listed by column from the left and from the bottom up within a column. Columns 3
    // and 4 lost nothing and so have no entry.
    const std::vector<std::pair<Cell, Cell>> expected{
        {{0, 3}, {0, 2}}, {{0, 4}, {0, 3}}, {{1, 4}, {1, 2}}, {{2, 4}, {2, 2}}};
    ASSERT_EQ(falls.size(), expected.size());
    for (std::size_t i = 0; i < falls.size(); ++i) {
        EXPECT_EQ(falls[i].from, expected[i].first) << i;
        EXPECT_EQ(falls[i].to, expected[i].second) << i;
    }
    EXPECT_EQ(board.Layout(), FromRows({{{0, 0, 0, 3, 3},
                                         {2, 0, 0, 3, 3},
                                         {2, 2, 2, 2, 1},
                                         {3, 3, 2, 2, 3},
                                         {1, 3, 3, 1, 4}}})
                                  .Layout());
}

// The 2 and the 3 are neighbours but differ, so neither has a partner. Cell (2, 0) has empty
// neighbours, yet its area is itself alone: equal zeros do not join into a group. A target off the
// board gives no plan either.
TEST(PuzzleRulesTest, NothingMergesOnAnEmptyCellALoneBrickOrOffTheBoard) {
    const Board board = FromRows({{{0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {2, 3, 0, 0, 0}}});
    EXPECT_FALSE(rules::PlanMerge(board, {0, 0}));
    EXPECT_FALSE(rules::PlanMerge(board, {2, 0}));
    EXPECT_FALSE(rules::PlanMerge(board, {-1, 0}));
    EXPECT_EQ(rules::SameNumberArea(board, {2, 0}), (Cells{{2, 0}}));
    EXPECT_EQ(rules::SameNumberArea(board, {0, 0}), (Cells{{0, 0}}));
}

// ---- falls ----

struct FallCase {
    const char* name;
    Rows before;
    // One entry per brick that moves, from its cell before settling to its final cell, however
    // many rows lie between. In the case with two gaps the 5 goes from (2, 4) straight to (2, 2).
    std::vector<std::pair<Cell, Cell>> falls;
    Rows after;
};

TEST(PuzzleRulesTest, BricksFallStraightDownFromTheBottomUp) {
    const FallCase cases[] = {
        {"a full board stays",
         {{{1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}}},
         {},
         {{{1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}}}},
        {"a column over a gap at the bottom",
         {{{0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {3, 0, 0, 0, 0}, {2, 0, 0, 0, 0}, {0, 0, 0, 0, 0}}},
         {{{0, 1}, {0, 0}}, {{0, 2}, {0, 1}}},
         {{{0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {3, 0, 0, 0, 0}, {2, 0, 0, 0, 0}}}},
        {"two gaps in a column close up",
         {{{0, 0, 5, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 4, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 1, 0, 0}}},
         {{{2, 2}, {2, 1}}, {{2, 4}, {2, 2}}},
         {{{0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 5, 0, 0}, {0, 0, 4, 0, 0}, {0, 0, 1, 0, 0}}}},
        {"columns one after the other, a brick on the floor stays",
         {{{6, 0, 0, 0, 2}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 1}}},
         {{{0, 4}, {0, 0}}, {{4, 4}, {4, 1}}},
         {{{0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 2}, {6, 0, 0, 0, 1}}}},
    };
    for (const FallCase& c : cases) {
        Board board = FromRows(c.before);
        const std::vector<rules::Fall> falls = rules::Settle(board);
        // Stops before the loop, which indexes the expected list by the actual count and would run
        // past its end if there were more falls than expected.
        ASSERT_EQ(falls.size(), c.falls.size()) << c.name;
        for (std::size_t i = 0; i < falls.size(); ++i) {
            EXPECT_EQ(falls[i].from, c.falls[i].first) << c.name << " fall " << i;
            EXPECT_EQ(falls[i].to, c.falls[i].second) << c.name << " fall " << i;
        }
        EXPECT_EQ(board.Layout(), FromRows(c.after).Layout()) << c.name;
    }
}

// ---- new numbers ----

TEST(PuzzleRulesTest, NewNumbersRangeByTheHighestNumberOnTheBoard) {
    struct RangeCase {
        int highest;  // 0: an empty board
        int maxExclusive;
    };
    // The limit follows the highest number but stays between 4 and 6. With a 3 on the board it is
    // 4, so 1 to 3 can come; a 5 allows 1 to 4, and from 6 upwards it remains 1 to 5.
    const RangeCase cases[] = {{0, 4}, {1, 4}, {3, 4}, {4, 4}, {5, 5}, {6, 6}, {7, 6}, {10, 6}, {11, 6}};
    for (const RangeCase& c : cases) {
        Board board;
        board.Put({2, 3}, c.highest);
        // The answer 2 lies within every range in the table, so the cases differ only in the
        // limits that are asked for.
        ScriptedRandom random({2});
        EXPECT_EQ(rules::NextNumber(board, random.Source()), 2) << "highest " << c.highest;
        EXPECT_EQ(random.asked, (std::vector<std::pair<int, int>>{{1, c.maxExclusive}})) << "highest " << c.highest;
    }
}

// Refill is called without settling first, so these gaps have bricks above them: it fills
// whichever cells are empty and moves no brick. The order is by row from the bottom and from the
// left within a row, unlike the column order of falls.
TEST(PuzzleRulesTest, RefillDropsIntoEveryGapBottomRowFirstAllFromTheSameHeight) {
    Board board = QuietBoard();
    board.Put({0, 2}, 0);
    board.Put({4, 2}, 0);
    board.Put({3, 1}, 0);
    // Raises the highest number from 4 to 6, which moves the limit for new numbers from 4 to 6 and
    // makes the scripted 5 a possible draw.
    board.Put({2, 3}, 6);
    ScriptedRandom random({5, 1, 3});
    const std::vector<rules::Drop> drops = rules::Refill(board, random.Source());

    ASSERT_EQ(drops.size(), 3u);
    const Cells cells{{3, 1}, {0, 2}, {4, 2}};
    for (std::size_t i = 0; i < drops.size(); ++i) {
        EXPECT_EQ(drops[i].cell, cells[i]) << i;
        EXPECT_EQ(drops[i].number, random.answers[i]) << i;
        EXPECT_EQ(board.At(cells[i]), random.answers[i]) << i;
        // The lowest gap is row 1: every drop falls four rows.
        EXPECT_EQ(drops[i].fromRow - drops[i].cell.y, 4) << i;
    }
    EXPECT_EQ(random.asked, (std::vector<std::pair<int, int>>(3, {1, 6})));
    EXPECT_TRUE(board.IsFull());
    EXPECT_TRUE(rules::Refill(board, random.Source()).empty());
}

TEST(PuzzleRulesTest, AStartingBoardIsDrawnColumnByColumnFromOneToThree) {
    ScriptedRandom random;
    // The script is filled before any draw, and 1, 2, 3 in turn makes a swapped order show up. The
    // layout must list the cells in the same order in which they were drawn.
    for (int i = 0; i < 25; ++i) random.answers.push_back(1 + i % 3);
    const Board board = rules::StartingBoard(5, 5, random.Source());
    for (std::size_t i = 0; i < 25; ++i) EXPECT_EQ(board.Layout()[i], random.answers[i]) << i;
    EXPECT_EQ(random.asked, (std::vector<std::pair<int, int>>(25, {1, 4})));
}

// ---- the magnet ----

TEST(PuzzleRulesTest, AMagnetTakesEveryBrickOfTheLowestNumberAndNothingElse) {
    // Here the after board also shows the state before any fall, with holes left where the bricks
    // were taken.
    struct MagnetCase {
        const char* name;
        Rows rows;
        int number;
        Cells cells;  // in scan order: the left column first, each from the bottom up
        Rows after;
    };
    const MagnetCase cases[] = {
        {"scattered 1s go, joined or not",
         {{{1, 3, 2, 3, 1}, {2, 1, 3, 2, 3}, {3, 2, 4, 4, 2}, {2, 3, 2, 1, 1}, {4, 2, 3, 2, 4}}},
         1,
         {{0, 4}, {1, 3}, {3, 1}, {4, 1}, {4, 4}},
         {{{0, 3, 2, 3, 0}, {2, 0, 3, 2, 3}, {3, 2, 4, 4, 2}, {2, 3, 2, 0, 0}, {4, 2, 3, 2, 4}}}},
        {"the lowest need not be 1: a lone 4 among higher numbers",
         {{{7, 8, 9, 8, 7}, {8, 9, 7, 9, 8}, {9, 7, 4, 7, 9}, {8, 9, 7, 9, 8}, {7, 8, 9, 8, 7}}},
         4,
         {{2, 2}},
         {{{7, 8, 9, 8, 7}, {8, 9, 7, 9, 8}, {9, 7, 0, 7, 9}, {8, 9, 7, 9, 8}, {7, 8, 9, 8, 7}}}},
        {"empty cells are not the lowest number",
         {{{0, 0, 5, 0, 0}, {0, 0, 3, 0, 0}, {0, 6, 3, 0, 0}, {0, 6, 5, 0, 0}, {3, 6, 5, 3, 0}}},
         3,
         {{0, 0}, {2, 2}, {2, 3}, {3, 0}},
         {{{0, 0, 5, 0, 0}, {0, 0, 0, 0, 0}, {0, 6, 0, 0, 0}, {0, 6, 5, 0, 0}, {0, 6, 5, 0, 0}}}},
        {"a board of one number empties",
         {{{2, 2, 2, 2, 2}, {2, 2, 2, 2, 2}, {2, 2, 2, 2, 2}, {2, 2, 2, 2, 2}, {2, 2, 2, 2, 2}}},
         2,
         {},  // every cell: checked by count below
         {{{0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}}}},
    };
    for (const MagnetCase& c : cases) {
        Board board = FromRows(c.rows);
        const std::optional<rules::Magnet> magnet = rules::PlanMagnet(board);
        ASSERT_TRUE(magnet) << c.name;
        EXPECT_EQ(magnet->number, c.number) << c.name;
        // An empty list stands for the whole board, where only the count is compared.
        if (c.cells.empty()) {
            EXPECT_EQ(magnet->cells.size(), 25u) << c.name;
        } else {
            EXPECT_EQ(magnet->cells, c.cells) << c.name;
        }
        rules::ApplyMagnet(board, *magnet);
        EXPECT_EQ(board.Layout(), FromRows(c.after).Layout()) << c.name;
    }
}

// Board{} has no lowest number, so there is no plan at all rather than a plan without cells. A
// lone 9 is the lowest number of its board and is taken, although it could never merge.
TEST(PuzzleRulesTest, AMagnetOnAnEmptyBoardTakesNothing) {
    EXPECT_FALSE(rules::PlanMagnet(Board{}));
    Board one;
    one.Put({4, 0}, 9);
    const std::optional<rules::Magnet> last = rules::PlanMagnet(one);
    ASSERT_TRUE(last) << "a single brick is still something to take";
    EXPECT_EQ(last->cells, (Cells{{4, 0}}));
}

TEST(PuzzleRulesTest, AfterAMagnetTheColumnsFallAndRefillAsAfterAMerge) {
    // The 1s in the middle column's bottom two cells and at the right column's top go; the rest falls, and the
    // refill fills the top of both columns, the lower row first, all falling the same height.
    Board board = FromRows({{{2, 3, 4, 3, 1}, {3, 4, 2, 4, 2}, {4, 2, 3, 2, 3}, {2, 3, 1, 3, 4}, {3, 4, 1, 4, 2}}});
    // The plan is made from the board before it changes, then applied to that same board.
    rules::ApplyMagnet(board, *rules::PlanMagnet(board));
    const std::vector<rules::Fall> falls = rules::Settle(board);
    // All three falls are in the middle column: its 3, 2 and 4 each drop two rows. The right
    // column lost its top brick, so nothing there has to move.
    ASSERT_EQ(falls.size(), 3u);
    EXPECT_EQ(falls[0].from, (Cell{2, 2}));
    EXPECT_EQ(falls[0].to, (Cell{2, 0}));
    ScriptedRandom random({1, 2, 3});
    const std::vector<rules::Drop> drops = rules::Refill(board, random.Source());
    ASSERT_EQ(drops.size(), 3u);
    EXPECT_EQ(drops[0].cell, (Cell{2, 3}));
    EXPECT_EQ(drops[1].cell, (Cell{2, 4}));
    EXPECT_EQ(drops[2].cell, (Cell{4, 4}));
    // The lowest gap is now row 3 and its brick starts at row 5, just above the board, so each
    // drop falls two rows.
    for (const rules::Drop& drop : drops) EXPECT_EQ(drop.fromRow - drop.cell.y, 2);
    EXPECT_EQ(board.Layout(),
              FromRows({{{2, 3, 2, 3, 3}, {3, 4, 1, 4, 2}, {4, 2, 4, 2, 3}, {2, 3, 2, 3, 4}, {3, 4, 3, 4, 2}}}).Layout());
}

// ---- the end of a game ----

TEST(PuzzleRulesTest, EndOfTurnOnSetBoards) {
    struct EndCase {
        const char* name;
        // A ready board instead of rows, since each case is a quiet board with one or two cells
        // changed.
        Board board;
        rules::TurnEnd expected;
        std::optional<Cell> move;
    };
    Board pair = QuietBoard();
    // Cell (3, 4) changes from 4 to 1, the number of the corner beside it. Its other neighbours
    // are 3 and 2, so this is the only pair.
    pair.Put({3, 4}, pair.At({4, 4}));
    Board gap = QuietBoard();
    gap.Put({2, 4}, 0);
    Board gapAndPair = pair;
    gapAndPair.Put({0, 0}, 0);
    Board twoPairs = pair;
    // Makes (1, 0) a 4 like the cell above it. The pair from the top corner is still there, so the
    // scan has two to choose from.
    twoPairs.Put({1, 0}, twoPairs.At({1, 1}));
    const EndCase cases[] = {
        {"a full board without a pair is over", QuietBoard(), rules::TurnEnd::Over, std::nullopt},
        {"one pair in the top corner plays on", pair, rules::TurnEnd::Playing, Cell{3, 4}},
        {"a gap waits for its refill", gap, rules::TurnEnd::Refilling, std::nullopt},
        {"a pair plays on even with a gap", gapAndPair, rules::TurnEnd::Playing, Cell{3, 4}},
        {"the first pair in scan order is the move", twoPairs, rules::TurnEnd::Playing, Cell{1, 0}},
        {"an empty board waits", Board{}, rules::TurnEnd::Refilling, std::nullopt},
    };
    for (const EndCase& c : cases) {
        // The two checks must agree: Playing goes with a move. Without one, a gap means Refilling
        // and a full board means Over. A pair counts before a gap does, as the case with both
        // shows.
        EXPECT_EQ(rules::CheckTurnEnd(c.board), c.expected) << c.name;
        EXPECT_EQ(rules::FindMove(c.board), c.move) << c.name;
    }
}

// ---- the 11 ----

TEST(PuzzleRulesTest, TheElevenIsTheFirstInScanOrder) {
    struct ElevenCase {
        const char* name;
        std::vector<std::pair<Cell, int>> put;
        std::optional<Cell> expected;
    };
    // The scan goes up one column before it starts the next, so (1, 4) is found before (2, 0)
    // although it lies four rows higher. Any number from 11 up counts; the untouched cells hold at
    // most 4.
    const ElevenCase cases[] = {
        {"a 10 is no 11", {{{2, 2}, 10}}, std::nullopt},
        {"one 11", {{{3, 2}, 11}}, Cell{3, 2}},
        {"two: the left column first, whatever the rows", {{{2, 0}, 11}, {{1, 4}, 11}}, Cell{1, 4}},
        {"above 11 counts too", {{{4, 1}, 12}}, Cell{4, 1}},
    };
    for (const ElevenCase& c : cases) {
        Board board = QuietBoard();
        for (const auto& [cell, number] : c.put) board.Put(cell, number);
        EXPECT_EQ(rules::FindTopNumber(board), c.expected) << c.name;
    }
}

// Only a list of exactly 25 numbers becomes a board; one too few or too many gives no board
// instead of a padded or cut one.
TEST(PuzzleRulesTest, ALayoutOfTheWrongLengthIsNoBoard) {
    const std::vector<int> short24(24, 1);
    const std::vector<int> long26(26, 1);
    EXPECT_FALSE(Board::FromLayout(short24));
    EXPECT_FALSE(Board::FromLayout(long26));
    const std::optional<Board> tutorial = Board::FromLayout(TUTORIAL_BOARD);
    ASSERT_TRUE(tutorial);
    EXPECT_EQ(tutorial->At({4, 0}), 4);
    // Reading beyond the edge gives 0, the same answer as for an empty cell.
    EXPECT_EQ(tutorial->At({5, 0}), 0);
}

}  // namespace
