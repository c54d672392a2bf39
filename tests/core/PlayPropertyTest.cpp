// Many seeded games of random taps at random moments, merges overlapping: whatever the order, the board
// stays one brick per cell, every brick knows its cell, nothing is left hanging once the board settles, and a
// brick that has left the board can no longer be selected.
#include "PuzzleTable.h"

#include "game/GlobalGameManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

using engine::Vector2Int;
using puzzletest::DrawBoard;
using puzzletest::PuzzleTable;

// Problems with the board in any frame: a brick stored in two cells, or one whose pos is not its cell.
std::vector<std::string> LiveBoardProblems(const GameController_Vantle& controller) {
    std::vector<std::string> problems;
    std::vector<const NumberedBrick*> seen;
    for (int x = 0; x < 5; ++x) {
        for (int y = 0; y < 5; ++y) {
            const NumberedBrick* brick = controller.Get(x, y);
            if (!brick) continue;
            if (std::find(seen.begin(), seen.end(), brick) != seen.end())
                problems.push_back("a brick in two cells, one of them (" + std::to_string(x) + ", " +
                                   std::to_string(y) + ")");
            seen.push_back(brick);
            if (brick->pos != Vector2Int{x, y})
                problems.push_back("the brick in (" + std::to_string(x) + ", " + std::to_string(y) + ") has pos (" +
                                   std::to_string(brick->pos.x) + ", " + std::to_string(brick->pos.y) + ")");
        }
    }
    return problems;
}

// Lets everything run out, going on after any 11 (a restart would leave the game under test).
void SettleGoingOn(PuzzleTable& table) {
    do {
        table.Settle(10.0);
    } while (table.AnswerCelebration(true));
}

TEST(PlayPropertyTest, RandomTapsAtRandomMomentsKeepTheBoardSound) {
    constexpr int kGames = 16;
    constexpr int kTapsPerGame = 160;
    int merges = 0, offBoardTaps = 0, ended = 0;
    for (int game = 1; game <= kGames; ++game) {
        SCOPED_TRACE("seed " + std::to_string(game));
        puzzletest::TableOptions options;
        options.seed = static_cast<std::uint64_t>(game);
        PuzzleTable table(options);
        ASSERT_TRUE(table.IsOpen());
        table.StartGame();
        GameController_Vantle& controller = table.Controller();
        std::mt19937 random(static_cast<unsigned>(game) * 7919u);
        std::uniform_int_distribution<int> cell(0, 4), wait(0, 24), kind(0, 9);

        for (int tap = 0; tap < kTapsPerGame && GlobalGameManager::state == GameRunState::PLAYING; ++tap) {
            table.Step(wait(random));
            table.AnswerCelebration(true);
            const int action = kind(random);
            if (action == 0) {
                // A brick that is sliding into a merge or vanishing: tapping it must select nothing.
                const auto live = table.LiveBricks();
                const auto off = std::find_if(live.begin(), live.end(), [&](const NumberedBrick* b) {
                    return controller.GetV2Int(b) == Vector2Int{-1, -1};
                });
                if (off != live.end() && table.TapBrick(**off)) {
                    ++offBoardTaps;
                    const bool stillOff = controller.GetV2Int(*off) == Vector2Int{-1, -1};
                    if (stillOff) {
                        EXPECT_TRUE(table.SelectedCells().empty()) << "a brick off the board was selectable";
                    }
                }
            } else {
                const Vector2Int target{cell(random), cell(random)};
                table.Tap(target);
                // Two quick taps make a merge often enough for chains to overlap.
                if (action < 6) table.Tap(target);
            }
            const auto problems = LiveBoardProblems(controller);
            ASSERT_TRUE(problems.empty()) << problems.front() << "\n" << DrawBoard(table.Numbers());
            for (const Vector2Int selected : table.SelectedCells())
                ASSERT_NE(selected, (Vector2Int{-1, -1})) << "a selected brick is off the board";

            if (tap % 40 == 39) {
                // Let everything run out, then the board must be whole again.
                SettleGoingOn(table);
                const auto settled = table.SettledBoardProblems();
                ASSERT_TRUE(settled.empty()) << settled.front() << "\n" << DrawBoard(table.Numbers());
            }
        }
        SettleGoingOn(table);
        const auto settled = table.SettledBoardProblems();
        ASSERT_TRUE(settled.empty()) << settled.front() << "\n" << DrawBoard(table.Numbers());
        EXPECT_LE(table.Log().Count("SendAnalyticsEvent : GameFinish"), 1u);
        merges += static_cast<int>(table.Log().Count("ComboAction:"));
        if (GlobalGameManager::state == GameRunState::LOSE) ++ended;
    }
    // The games really were played: merges, taps on sliding bricks, and some games to their end.
    EXPECT_GT(merges, kGames * 10);
    EXPECT_GT(offBoardTaps, kGames);
    RecordProperty("merges", merges);
    RecordProperty("offBoardTaps", offBoardTaps);
    RecordProperty("ended", ended);
}

}  // namespace
