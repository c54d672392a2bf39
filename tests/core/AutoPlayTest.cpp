// Automatic play (the developer switch, turned on for the table): a seeded game plays itself to its end.
#include "PuzzleTable.h"

#include "game/GameContexts.h"
#include "game/GlobalGameManager.h"
#include "ui/ContextManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using puzzletest::DrawBoard;
using puzzletest::PuzzleTable;

// What one game came to; score and board are compared between two runs of the same seed.
struct Outcome {
    int score = 0;
    std::vector<int> board;
    bool ended = false;
    std::size_t merges = 0;
};

// Plays the table's game until it ends (or `maxSeconds` of game time), going on after any 11.
Outcome PlayToTheEnd(PuzzleTable& table, double maxSeconds) {
    table.StartGame();
    // The limit counts game time, not wall time, so a slow machine does not cut the game short.
    const double until = table.GetEngine().Time() + maxSeconds;
    while (GlobalGameManager::state == GameRunState::PLAYING && table.GetEngine().Time() < until) {
        table.Step(30);
        // Answered after every 30 frames, so that a celebration cannot hold up the game until the
        // time limit.
        table.AnswerCelebration(true);
    }
    // Lets running moves finish, so that the board is not read halfway through a turn.
    table.Settle();
    // A game stopped by the time limit is still PLAYING here and so reports `ended` as false.
    return {GlobalGameManager::CurScore(), table.Numbers(), GlobalGameManager::state == GameRunState::LOSE,
            table.Log().Count("ComboAction:")};
}

TEST(AutoPlayTest, SeededGamePlaysItselfToItsEnd) {
    puzzletest::TableOptions options;
    options.seed = 42;
    options.autoPlay = true;
    Outcome first;
    {
        // The inner scope destroys this table before the second one is built, because both games
        // run on the same static GlobalGameManager state.
        PuzzleTable table(options);
        ASSERT_TRUE(table.IsOpen());
        first = PlayToTheEnd(table, 3600.0);
        ASSERT_TRUE(first.ended) << "still playing after an hour of game time";
        EXPECT_GT(first.merges, 10u);
        EXPECT_GT(first.score, 0);
        EXPECT_TRUE(table.SettledBoardProblems().empty()) << DrawBoard(first.board);
        EXPECT_EQ(table.Log().Count("SendAnalyticsEvent : GameFinish"), 1u);
        // The cast gives null for an empty stack as well as for another kind of context, so the
        // assertion below covers both.
        const auto over = std::dynamic_pointer_cast<GameOverContext>(UI::ContextManager::Instance().PeekOrNull());
        ASSERT_NE(over, nullptr);
        EXPECT_EQ(over->score, first.score);
    }
    // The same seed plays the same game.
    PuzzleTable again(options);
    ASSERT_TRUE(again.IsOpen());
    const Outcome second = PlayToTheEnd(again, 3600.0);
    EXPECT_EQ(second.score, first.score);
    EXPECT_EQ(second.board, first.board);
}

TEST(AutoPlayTest, SwitchOffLeavesTheBoardAlone) {
    PuzzleTable table;
    ASSERT_TRUE(table.IsOpen());
    table.StartGame();
    // Taken before time runs, as the position that must still stand after five seconds without a
    // tap.
    const std::vector<int> dealt = table.Numbers();
    table.RunFor(5.0);
    EXPECT_EQ(table.Numbers(), dealt);
    EXPECT_EQ(GlobalGameManager::CurScore(), 0);
}

}  // namespace
