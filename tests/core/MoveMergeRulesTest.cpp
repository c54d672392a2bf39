// The move-and-merge rules on plain numbers: paths through empty cells, merges of four or more, new numbers and
// their pictures, the starting bricks; and the progress record's JSON.
#include "movemerge/MoveMergeRules.h"
#include "movemerge/UserProgress.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

namespace {

using movemerge::Board;
using movemerge::Cell;

// Cells that are not listed stay empty, so a test names only the bricks that matter to it.
Board With(std::initializer_list<std::pair<Cell, int>> bricks) {
    Board board(5, 5);
    for (const auto& [cell, number] : bricks) board.Put(cell, number);
    return board;
}

// PlanMerge only describes the merge, and ApplyMerge changes the board. The group size defaults to
// four, and the result is the number times the size of the group: 2 * 4 = 8.
TEST(MoveMergeRulesTest, FourEqualInAnLMergeIntoTheTargetTimesFourAndThreeDoNot) {
    // The L: (0,1) above (0,0), then (1,0) and the arrival cell (2,0).
    Board four = With({{{0, 1}, 2}, {{0, 0}, 2}, {{1, 0}, 2}, {{2, 0}, 2}, {{4, 4}, 2}});
    const auto merge = movemerge::PlanMerge(four, {2, 0});
    ASSERT_TRUE(merge.has_value());
    EXPECT_EQ(merge->result, 8);
    EXPECT_EQ(merge->group.size(), 4u);
    EXPECT_EQ(merge->group.front(), (Cell{2, 0}));
    // The group counts the arrival cell, which is also its first entry, but that brick does not
    // slide. Four bricks therefore give three slides, each ending on the target.
    ASSERT_EQ(merge->slides.size(), 3u);
    for (const auto& slide : merge->slides) EXPECT_EQ(slide.steps.back(), (Cell{2, 0}));
    movemerge::ApplyMerge(four, *merge);
    EXPECT_EQ(four.At({2, 0}), 8);
    for (const Cell emptied : {Cell{0, 1}, Cell{0, 0}, Cell{1, 0}}) EXPECT_EQ(four.At(emptied), 0);
    EXPECT_EQ(four.At({4, 4}), 2) << "a 2 that does not touch the group stays";

    const Board three = With({{{0, 0}, 2}, {{1, 0}, 2}, {{2, 0}, 2}});
    EXPECT_FALSE(movemerge::PlanMerge(three, {2, 0}).has_value());
    // Another size of group for another rule set: three merge and triple.
    const auto triple = movemerge::PlanMerge(three, {2, 0}, 3);
    // The same three bricks that gave no merge above now do, with 2 * 3 = 6.
    ASSERT_TRUE(triple.has_value());
    EXPECT_EQ(triple->result, 6);
}

// The expected count includes both ends and is that of a shortest path. From (0,0) to (3,3) it
// takes 3 + 3 = 6 steps, so 7 cells, and a detour would fail the check.
TEST(MoveMergeRulesTest, PathsGoThroughEmptyCellsOnly) {
    // (4,4) is walled off by (3,4) and (4,3); (2,2) holds a brick.
    const Board board = With({{{0, 0}, 1}, {{3, 4}, 4}, {{4, 3}, 8}, {{2, 2}, 2}});
    struct Case {
        const char* what;
        Cell to;
        std::size_t cells;  // 0: no move
    } const cases[] = {
        {"walled-off corner", {4, 4}, 0},
        {"occupied cell", {2, 2}, 0},
        {"the brick's own cell", {0, 0}, 0},
        {"a neighbour", {0, 1}, 2},
        {"across the board, around nothing", {4, 0}, 5},
        {"the far side of the brick in the middle", {3, 3}, 7},
    };
    for (const Case& c : cases) {
        const std::vector<Cell> path = movemerge::FindPath(board, {0, 0}, c.to);
        // A path of no cells or of just one is no move, and both are counted as 0 to match the
        // table.
        EXPECT_EQ(path.size() < 2 ? 0u : path.size(), c.cells) << c.what;
        if (path.size() < 2) continue;
        EXPECT_EQ(path.front(), (Cell{0, 0})) << c.what;
        EXPECT_EQ(path.back(), c.to) << c.what;
        // Starts at 1 because the first cell holds the moving brick itself and is not empty.
        for (std::size_t i = 1; i < path.size(); ++i) {
            EXPECT_EQ(board.At(path[i]), 0) << c.what << ": step " << i << " is not empty";
            // The differences in x and y must add up to 1, which rules out diagonal steps, jumps
            // and standing still.
            EXPECT_EQ(std::abs(path[i].x - path[i - 1].x) + std::abs(path[i].y - path[i - 1].y), 1) << c.what;
        }
    }
}

TEST(MoveMergeRulesTest, NewNumbersArePowersOfTwoAndPicturesTheirExponent) {
    for (int k = 0; k < 4; ++k) {
        // The fake generator checks the range it is asked for and answers k, so the exponents 0 to
        // 3 are each tried and give 1, 2, 4 and 8.
        const int number = movemerge::NewNumber([k](int min, int maxExclusive) {
            EXPECT_EQ(min, 0);
            EXPECT_EQ(maxExclusive, 4);
            return k;
        });
        EXPECT_EQ(number, 1 << k);
    }
    // A power of two gives its exponent, such as 32 = 2^5 giving 5. The last two pairs are the
    // edge cases: 3 is no power of two and gives 2, and 0 gives 0.
    const std::pair<int, int> pictures[] = {{1, 0}, {2, 1}, {4, 2}, {8, 3}, {32, 5}, {2048, 11}, {3, 2}, {0, 0}};
    for (const auto& [number, index] : pictures) EXPECT_EQ(movemerge::PictureIndex(number), index) << number;
}

TEST(MoveMergeRulesTest, StartingBricksTakeFiveDistinctCells) {
    int draws = 0;
    // A generator that always answers the last choice crowds the bricks into the last free cells.
    const auto placements = movemerge::StartingBricks(5, 5, [&draws](int, int maxExclusive) {
        ++draws;
        return maxExclusive - 1;
    });
    ASSERT_EQ(placements.size(), 5u);
    std::set<std::pair<int, int>> cells;
    const int numbers[] = {2, 4, 8, 16, 32};
    for (std::size_t i = 0; i < placements.size(); ++i) {
        EXPECT_EQ(placements[i].number, numbers[i]);
        cells.insert({placements[i].cell.x, placements[i].cell.y});
    }
    // The set drops duplicates, so five entries mean five different cells. Exactly five draws mean
    // that no draw was spent on a taken cell and repeated.
    EXPECT_EQ(cells.size(), 5u);
    EXPECT_EQ(draws, 5);
    EXPECT_FALSE(movemerge::RandomEmptyCell(With({}), [](int, int) { return 0; }) == std::nullopt);
    // With both cells of a 2 by 1 board taken there is nothing to choose from, and the answer is
    // nullopt, not a cell.
    Board full(2, 1);
    full.Put({0, 0}, 1);
    full.Put({1, 0}, 1);
    EXPECT_EQ(movemerge::RandomEmptyCell(full, [](int, int) { return 0; }), std::nullopt);
}

TEST(MoveMergeRulesTest, ProgressReadsBackWhatItWroteAndSkipsWhatItCannotRead) {
    movemerge::UserProgress progress;
    progress.coins = 7;
    progress.currentGameId = "MoveMerge";
    // A reference into progress, so the scores and the field set through it are part of what
    // ToJson writes below.
    movemerge::GameState& state = progress.GetGameState("MoveMerge");
    state.SetScore(40);
    state.SetScore(12);
    state.field = {0, 2, 4};
    EXPECT_EQ(state.topScore, 40) << "a lower score leaves the top score";

    movemerge::UserProgress read;
    read.FromJson(progress.ToJson());
    EXPECT_EQ(read.coins, 7);
    // Stops the test here on null, because the lines below read through the pointer.
    ASSERT_NE(read.CurrentGameState(), nullptr);
    EXPECT_EQ(read.CurrentGameState()->score, 12);
    EXPECT_EQ(read.CurrentGameState()->topScore, 40);
    EXPECT_EQ(read.CurrentGameState()->field, (std::vector<int>{0, 2, 4}));

    movemerge::UserProgress odd;
    // Values of the wrong type are skipped one by one: the text in coins leaves 0 and the text in
    // field leaves it empty, while the topScore beside that field is still read as 5.
    odd.FromJson(nlohmann::json::parse(R"({"coins":"many","gameStates":{"A":{"topScore":5,"field":"x"}}})"));
    EXPECT_EQ(odd.coins, 0);
    EXPECT_EQ(odd.GetGameState("A").topScore, 5);
    EXPECT_TRUE(odd.GetGameState("A").field.empty());
}

}  // namespace
