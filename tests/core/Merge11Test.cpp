// Reaching 11: the first of a game opens the celebration (restart, or go on without the 11); any later 11
// of the same game just vanishes.
#include "BusRecorder.h"
#include "PuzzleTable.h"

#include "config/GameData.h"
#include "game/GlobalGameManager.h"
#include "media/EffectManager.h"
#include "ui/ContextManager.h"
#include "ui/DialogContext.h"
#include "bus/MsgType.h"
#include "ui/UIType.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

using engine::Vector2Int;
using puzzletest::DrawBoard;
using puzzletest::PuzzleTable;
using puzzletest::QuietBoardWith;

// Two 10s, one above the other, merged into the lower one.
const std::vector<Vector2Int> kTens{{2, 0}, {2, 1}};

int CountOf(const std::vector<int>& numbers, int number) {
    return static_cast<int>(std::count(numbers.begin(), numbers.end(), number));
}

// The celebration the controller asked for, if it is the top of the context stack.
std::shared_ptr<UI::DialogContext> OpenCelebration() {
    auto top = std::dynamic_pointer_cast<UI::DialogContext>(UI::ContextManager::Instance().PeekOrNull());
    if (!top || !(top->ViewType == UI::UIType::CompetedMergeView)) return nullptr;
    return top;
}

class Merge11Test : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(table.IsOpen());
        table.StartGame();
    }

    // Merges the 10s and lets the chain run up to where it waits (the dialog) or ends.
    void MergeTens() {
        table.Arrange(QuietBoardWith(10, kTens));
        ASSERT_TRUE(table.Tap(kTens[0]));
        ASSERT_TRUE(table.Tap(kTens[0]));
        table.Settle();
    }

    PuzzleTable table;
};

TEST_F(Merge11Test, FirstElevenOpensTheCelebrationOnceAndGoingOnRemovesIt) {
    MergeTens();
    EXPECT_EQ(GlobalGameManager::CurScore(), 11);
    EXPECT_TRUE(GameData::HasFirshMerge11());
    const auto celebration = OpenCelebration();
    ASSERT_NE(celebration, nullptr);
    EXPECT_EQ(celebration->title, "");
    EXPECT_EQ(celebration->content, "");
    EXPECT_TRUE(celebration->isShowAD);
    EXPECT_FALSE(celebration->isExitAnimCall);
    // The chain waits on the answer: the 11 is still there, above nothing fallen.
    EXPECT_EQ(table.NumberAt(kTens[0]), 11);
    EXPECT_EQ(table.NumberAt(kTens[1]), 0);

    const std::size_t bursts = EffectManager::Instance()->Effects().size();
    ASSERT_TRUE(table.AnswerCelebration(true));  // the player goes on
    ASSERT_TRUE(table.Settle());
    EXPECT_EQ(CountOf(table.Numbers(), 11), 0) << DrawBoard(table.Numbers());
    EXPECT_TRUE(table.SettledBoardProblems().empty()) << DrawBoard(table.Numbers());
    ASSERT_EQ(EffectManager::Instance()->Effects().size(), bursts + 1);
    EXPECT_EQ(EffectManager::Instance()->Effects().back().colorIndex, 11);
    EXPECT_EQ(EffectManager::Instance()->Effects().back().color, "#FFD522FF");  // the palette wraps
    EXPECT_EQ(GlobalGameManager::state, GameRunState::PLAYING);

    // A second 11 in the same game vanishes without asking.
    const int contexts = UI::ContextManager::Instance().GetCount();
    MergeTens();
    EXPECT_EQ(UI::ContextManager::Instance().GetCount(), contexts);
    EXPECT_EQ(CountOf(table.Numbers(), 11), 0) << DrawBoard(table.Numbers());
    EXPECT_TRUE(table.SettledBoardProblems().empty()) << DrawBoard(table.Numbers());
    EXPECT_EQ(GlobalGameManager::CurScore(), 22);
}

TEST_F(Merge11Test, ConfirmingTheCelebrationRestartsTheGame) {
    puzzletest::BusRecorder restart(UI::MsgType::GAME_RESTART);
    MergeTens();
    ASSERT_NE(OpenCelebration(), nullptr);
    ASSERT_TRUE(table.AnswerCelebration(false));
    EXPECT_EQ(restart.Count(), 1u);
    EXPECT_TRUE(table.Log().Contains("SendAnalyticsEvent : GameRestart"));
    // The chain stops with the 11 on the board; the game screen answers GAME_RESTART with a new game.
    table.Settle();
    EXPECT_EQ(table.NumberAt(kTens[0]), 11);
    table.StartGame();
    EXPECT_FALSE(GameData::HasFirshMerge11());
    EXPECT_EQ(GlobalGameManager::CurScore(), 0);
    EXPECT_TRUE(table.SettledBoardProblems().empty());
}

TEST_F(Merge11Test, EveryNewGameCelebratesItsFirstEleven) {
    MergeTens();
    ASSERT_TRUE(table.AnswerCelebration(true));
    table.Settle();
    table.StartGame();
    const int contexts = UI::ContextManager::Instance().GetCount();
    MergeTens();
    EXPECT_EQ(UI::ContextManager::Instance().GetCount(), contexts + 1);
    EXPECT_NE(OpenCelebration(), nullptr);
}

}  // namespace
