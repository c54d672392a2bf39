// The end of a game and the revival offer on the game screen, over the desktop ad layer: with a video to show the
// first dead end opens the offer (the game not yet lost); a video played to the end clears the greyed board's
// lowest bricks and play goes on; the second dead end of the same game is the game-over dialog at once, and so is
// the first when no video can play.
#include "GameScreenTable.h"

#include "ui/AdStandInSupport.h"

#include "config/CurrentGame.h"
#include "media/UIGray.h"
#include "ui/UIType.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using gametest::GameScreenTable;
using UI::UIType;

// One merge of the two 6s at the top of the middle column leaves no move whatever the refill brings (layout
// order: x outer, y from the bottom).
const std::vector<int> kDeadEndAfterOneMerge = {4, 2, 1, 3, 1, 1, 3, 4, 2, 8, 2, 1, 3, 6, 6,
                                                3, 2, 1, 4, 9, 1, 4, 3, 2, 1};

int GreyedBricks(const GameScreenTable& table) {
    int grey = 0;
    table.Controller().ForEach([&grey](NumberedBrick* brick) {
        if (brick && brick->gray && brick->gray.Get()->IsGray()) ++grey;
    });
    return grey;
}

// The last merge of a game, then time for the grey-out and the reason to pass.
void PlayTheLastMerge(GameScreenTable& table) {
    table.Arrange(kDeadEndAfterOneMerge);
    ASSERT_TRUE(table.TapCell({2, 3}));
    ASSERT_TRUE(table.TapCell({2, 3}));
    table.RunFor(3.0);
}

TEST(Revival, TheFirstDeadEndOffersARevivalThatPlaysOnAndTheSecondEndsTheGame) {
    GameScreenTable table;
    ASSERT_TRUE(table.IsOpen());
    uitest::TestAds ads;
    table.RunFor(0.5);  // the video loads
    PlayTheLastMerge(table);
    ASSERT_EQ(table.Stack(), (std::vector<std::string>{"GameView", "ResurrectionView"}));
    EXPECT_EQ(CurrentGame::state, GameRunState::PLAYING) << "not lost while the offer stands";
    EXPECT_EQ(GreyedBricks(table), 25);

    ASSERT_TRUE(table.Tap(UIType::ResurrectionView, "Panel/continueBtn"));
    table.RunFor(0.3);
    ASSERT_TRUE(ads.Layer().CloseRewardVideo());
    ASSERT_TRUE(table.Settle());
    EXPECT_EQ(table.Stack(), std::vector<std::string>{"GameView"});
    EXPECT_EQ(CurrentGame::state, GameRunState::PLAYING);
    EXPECT_EQ(GreyedBricks(table), 0) << "the board is live again";
    EXPECT_FALSE(table.Visible(UIType::GameView, "overTip"));
    const std::vector<int> revived = table.Numbers();
    // The 1s went and the columns fell: the first column's 4, 2, 3 from the bottom; the second's 8 one row down.
    EXPECT_EQ((std::vector<int>{revived[0], revived[1], revived[2]}), (std::vector<int>{4, 2, 3}));
    EXPECT_EQ(revived[1 * 5 + 3], 8);

    table.RunFor(0.5);
    PlayTheLastMerge(table);
    EXPECT_EQ(table.Stack().at(1), "GameOverView") << "one offer per game";
    EXPECT_EQ(CurrentGame::state, GameRunState::LOSE);
}

TEST(Revival, WithNoVideoToShowTheDeadEndIsTheGameOverDialog) {
    GameScreenTable table;
    ASSERT_TRUE(table.IsOpen());
    uitest::TestAds ads({.fillRate = 0.0});
    table.RunFor(0.5);
    PlayTheLastMerge(table);
    EXPECT_EQ(table.Stack().at(1), "GameOverView");
    EXPECT_EQ(CurrentGame::state, GameRunState::LOSE);
}

}  // namespace
