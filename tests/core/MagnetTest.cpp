// The magnet on the board: on a set position the lowest bricks go, the rest falls and the gaps refill, with no
// score; refused, with nothing changed, whenever something on the board still moves or there is nothing to take.
#include "PuzzleTable.h"

#include "config/CurrentGame.h"
#include "core/rules/PuzzleRules.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using puzzletest::FromRows;
using puzzletest::PuzzleTable;

// The 1s stand in five cells; the 3s at the top left are a pair, for a merge.
const puzzletest::Rows kMagnetRows{{
    {3, 3, 4, 2, 1},
    {2, 4, 1, 4, 2},
    {4, 2, 3, 1, 3},
    {2, 1, 2, 3, 4},
    {1, 3, 4, 2, 1},
}};

// The rules work out the expected board from the same layout the table gets, so the live board is
// compared with a plan and not with numbers written by hand.
TEST(MagnetTest, TheLowestBricksGoTheRestFallsAndTheGapsRefillWithoutScore) {
    PuzzleTable table;
    ASSERT_TRUE(table.IsOpen());
    table.StartGame();
    table.Arrange(FromRows(kMagnetRows));
    CurrentGame::SetCurScore(40);
    // The plan is made while all the bricks still stand. ApplyMagnet then empties its cells and
    // Settle lets the rest fall, which leaves 0 where the refill has to put a new brick.
    rules::Board expected = *rules::Board::FromLayout(FromRows(kMagnetRows));
    const rules::Magnet magnet = *rules::PlanMagnet(expected);
    rules::ApplyMagnet(expected, magnet);
    rules::Settle(expected);

    ASSERT_TRUE(table.Controller().UseMagnet());
    // No frame has been stepped since UseMagnet, so the bricks must leave the board inside the
    // call itself.
    for (const rules::Cell cell : magnet.cells)
        EXPECT_EQ(table.NumberAt({cell.x, cell.y}), 0) << "off the board at once: " << cell.x << ", " << cell.y;
    EXPECT_FALSE(table.Controller().UseMagnet()) << "a second one while the first still runs";
    ASSERT_TRUE(table.Settle());

    const std::vector<int> after = table.Numbers();
    for (int x = 0; x < 5; ++x) {
        for (int y = 0; y < 5; ++y) {
            const int want = expected.At({x, y});
            // The layout runs column by column: cell (2, 3) is at 2 * 5 + 3 = 13.
            const int got = after[static_cast<std::size_t>(x * 5 + y)];
            if (want > 0) {
                EXPECT_EQ(got, want) << "fallen brick at " << x << ", " << y;
            } else {
                // The plan holds no number for a refilled cell, so only the range 1 to 3 can be
                // checked.
                EXPECT_TRUE(got >= 1 && got <= 3) << "refilled at " << x << ", " << y << ": " << got;
            }
        }
    }
    EXPECT_EQ(CurrentGame::CurScore(), 40) << "a magnet scores nothing";
    EXPECT_TRUE(table.SettledBoardProblems().empty());
    EXPECT_TRUE(table.Controller().UseMagnet()) << "settled, the next one acts";
}

// tutorialFinished is separate from setUp because the table takes it when it is constructed. setUp
// then leaves the board in the state that must refuse the magnet, so it must not wait for the
// board to settle where movement is the point.
struct RefusedCase {
    const char* name;
    bool tutorialFinished;
    std::function<void(PuzzleTable&)> setUp;
};

TEST(MagnetTest, RefusedWhileTheBoardMovesOutsidePlayAndWithNothingToTake) {
    // The first case calls the controller's StartGame directly and steps no frame, which catches
    // the bricks before they have landed.
    const RefusedCase cases[] = {
        {"the starting bricks still drop in", true, [](PuzzleTable& t) { t.Controller().StartGame(); }},
        {"a merge's turn runs", true,
         [](PuzzleTable& t) {
             t.StartGame();
             t.Arrange(FromRows(kMagnetRows));
             // The first tap selects the group and the second merges it. Three frames later the
             // turn is still under way.
             t.Tap({0, 4});
             t.Tap({0, 4});
             t.Step(3);
         }},
        {"an empty board", true,
         [](PuzzleTable& t) {
             t.StartGame();
             t.Arrange(std::vector<int>(25, 0));
         }},
        {"the game is lost", true,
         [](PuzzleTable& t) {
             t.StartGame();
             t.Arrange(FromRows(kMagnetRows));
             // Set last, after StartGame and Arrange, so neither of them can put the state back.
             CurrentGame::state = GameRunState::LOSE;
         }},
        {"the tutorial", false, [](PuzzleTable& t) { t.StartGame(); }},
    };
    for (const RefusedCase& c : cases) {
        PuzzleTable table({.tutorialFinished = c.tutorialFinished});
        ASSERT_TRUE(table.IsOpen()) << c.name;
        c.setUp(table);
        // Taken after setUp, so the comparison covers only what the refused call does.
        const std::vector<int> before = table.Numbers();
        const int score = CurrentGame::CurScore();
        EXPECT_FALSE(table.Controller().UseMagnet()) << c.name;
        EXPECT_EQ(table.Numbers(), before) << c.name;
        table.Settle();
        // Both sides are booleans. For the merge case the right side is false, so the score must
        // have changed by the time the board settles; for the other cases it is true and the score
        // must be the same.
        EXPECT_EQ(CurrentGame::CurScore() == score, std::string(c.name) != "a merge's turn runs")
            << c.name << ": only the merge scores";
    }
}

}  // namespace
