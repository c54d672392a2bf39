// The end of a game: no pair left after the refill → the end sound once, the bricks grey one per frame,
// then one game over (LOSE and the game-over dialog's context).
#include "PuzzleTable.h"

#include "config/GameData.h"
#include "game/GameContexts.h"
#include "game/GlobalGameManager.h"
#include "media/AudioManager.h"
#include "media/UIGray.h"
#include "ui/ContextManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

using engine::Vector2Int;
using puzzletest::FromRows;
using puzzletest::PuzzleTable;

// No pair but the two 7s at (2, 3) and (2, 4). Merged into (2, 3) they make an 8; the brick dropped into
// (2, 4) is at most a 5 and sits between a 9 and a 10, so no move is left whatever it is.
const puzzletest::Rows kLastMove{{
    {6, 9, 7, 10, 6},
    {10, 6, 7, 9, 10},
    {6, 10, 9, 6, 9},
    {9, 6, 10, 9, 6},
    {10, 9, 6, 10, 9},
}};

int GreyBricks(PuzzleTable& table) {
    int grey = 0;
    table.Controller().ForEach([&grey](NumberedBrick* brick) {
        if (brick && brick->gray && brick->gray.Get()->IsGray()) ++grey;
    });
    return grey;
}

std::size_t EndSounds() {
    const corvan::AudioManager* audio = corvan::AudioManager::Instance();
    return static_cast<std::size_t>(std::count_if(audio->Requests().begin(), audio->Requests().end(),
                                                  [](const auto& r) { return r.id == corvan::eAudioId::end; }));
}

TEST(GameOverTest, LastMoveEndsTheGameOnceAfterGreyingOneBrickPerFrame) {
    PuzzleTable table;
    ASSERT_TRUE(table.IsOpen());
    GameData::SetBestScore(120);
    table.StartGame();
    table.Arrange(FromRows(kLastMove));
    ASSERT_TRUE(table.Tap({2, 3}));
    ASSERT_TRUE(table.Tap({2, 3}));

    // Up to the end sound, nothing is grey.
    for (int frame = 0; frame < 600; ++frame) {
        table.Step();
        if (EndSounds() > 0) break;
        ASSERT_EQ(GreyBricks(table), 0);
    }
    ASSERT_EQ(EndSounds(), 1u);
    EXPECT_EQ(table.NumberAt({2, 3}), 8);
    EXPECT_EQ(GlobalGameManager::state, GameRunState::PLAYING);

    // One brick a frame: the first in the frame of the sound, the 25th 24 frames later.
    std::vector<int> greyByFrame{GreyBricks(table)};
    while (greyByFrame.back() < 25 && greyByFrame.size() < 40) {
        // Taps during the grey-out find no group.
        if (greyByFrame.size() == 5) {
            ASSERT_TRUE(table.Tap({0, 0}));
        } else {
            table.Step();
        }
        greyByFrame.push_back(GreyBricks(table));
        if (greyByFrame.back() < 25) {
            EXPECT_EQ(GlobalGameManager::state, GameRunState::PLAYING);
        }
    }
    std::vector<int> expected(25);
    for (int i = 0; i < 25; ++i) expected[static_cast<std::size_t>(i)] = i + 1;
    EXPECT_EQ(greyByFrame, expected);
    EXPECT_TRUE(table.SelectedCells().empty());

    EXPECT_EQ(GlobalGameManager::state, GameRunState::LOSE);
    const auto over = std::dynamic_pointer_cast<GameOverContext>(UI::ContextManager::Instance().PeekOrNull());
    ASSERT_NE(over, nullptr);
    EXPECT_EQ(over->score, 8);
    EXPECT_EQ(over->hightScore, 120);
    EXPECT_FALSE(over->newHighScore);
    EXPECT_EQ(table.Log().Count("SendAnalyticsEvent : GameFinish"), 1u);

    // Nothing more happens, however long the game is left alone.
    table.RunFor(3.0);
    EXPECT_EQ(EndSounds(), 1u);
    EXPECT_EQ(table.Log().Count("SendAnalyticsEvent : GameFinish"), 1u);
}

TEST(GameOverTest, NewBestScoreReachesTheGameOverDialog) {
    PuzzleTable table;
    ASSERT_TRUE(table.IsOpen());
    table.StartGame();
    GameData::SetBestScore(8);  // equal counts as a record
    table.Arrange(FromRows(kLastMove));
    ASSERT_TRUE(table.Tap({2, 3}));
    ASSERT_TRUE(table.Tap({2, 3}));
    ASSERT_TRUE(table.Settle());
    const auto over = std::dynamic_pointer_cast<GameOverContext>(UI::ContextManager::Instance().PeekOrNull());
    ASSERT_NE(over, nullptr);
    EXPECT_EQ(over->score, 8);
    EXPECT_EQ(over->hightScore, 8);
    EXPECT_TRUE(over->newHighScore);
}

TEST(GameOverTest, StartingBoardWithoutAPairIsNotEnded) {
    PuzzleTable table;
    ASSERT_TRUE(table.IsOpen());
    table.StartGame();
    table.Arrange(puzzletest::QuietBoardWith(0, {}));
    table.RunFor(2.0);
    EXPECT_EQ(GlobalGameManager::state, GameRunState::PLAYING);
    EXPECT_EQ(EndSounds(), 0u);
}

}  // namespace
