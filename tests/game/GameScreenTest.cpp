// The game screen as a player meets it: the first-ever game is the tutorial with the buttons hidden until it
// ends; scores follow the game; the back key asks once whether to go home; a restart from the pause or game-over
// dialog keeps the screen and deals a new board.
#include "GameScreenTable.h"

#include "../core/BusRecorder.h"

#include "config/GameData.h"
#include "core/BoardGeometry.h"
#include "game/GlobalGameManager.h"
#include "lang/LocalizedText.h"
#include "ui/DialogContext.h"
#include "bus/MsgType.h"
#include "ui/UIType.h"

#include "engine/scene/SceneManager.h"

#include <gtest/gtest.h>

#include <any>
#include <ostream>
#include <vector>

namespace {

using gametest::GameScreenTable;
using gametest::ScreenOptions;
using UI::UIType;

const char* const kButtons[] = {"backBtn", "pauseBtn", "helpBtn"};

std::vector<std::string> Only(const char* entry) { return {"GameView", entry}; }

TEST(GameScreen, FirstGameEverIsTheTutorialAndItsEndBringsTheButtons) {
    GameScreenTable table({.tutorialFinished = false});
    ASSERT_TRUE(table.IsOpen());
    for (const char* button : kButtons) EXPECT_FALSE(table.Visible(UIType::GameView, button)) << button;
    EXPECT_FALSE(table.Visible(UIType::GameView, "redBtn"));
    auto battleScale = [&table] {
        engine::Node* button = table.Find(UIType::GameView, "btnBattle");
        return button ? button->Transform().localScale.x : -1.0f;
    };
    EXPECT_EQ(battleScale(), 0.0f) << "no battles during the tutorial";
    EXPECT_TRUE(table.Visible(UIType::GameView, "guideMask"));
    EXPECT_TRUE(table.Visible(UIType::GameView, "Board/HandLayer/guideHand"));
    EXPECT_EQ(table.Numbers(), std::vector<int>(TUTORIAL_BOARD.begin(), TUTORIAL_BOARD.end()));
    EXPECT_EQ(table.Screen().tipTxt.Get()->TextID(), "LB_GUIDE_2") << "the first tutorial text replaces LB_GUIDE_1";

    puzzletest::BusRecorder finished(UI::MsgType::TUTORIAL_FINISH);
    for (engine::Vector2Int cell : {engine::Vector2Int{1, 2}, {1, 2}, {0, 2}, {0, 2}}) {
        ASSERT_TRUE(table.TapCell(cell)) << cell.x << "," << cell.y;
        table.RunFor(1.6);
        ASSERT_EQ(finished.Count(), 0u) << "the tutorial ends only after its closing texts";
        for (const char* button : kButtons) EXPECT_FALSE(table.Visible(UIType::GameView, button)) << button;
    }
    const std::vector<int> board = table.Numbers();
    table.Settle();
    ASSERT_EQ(finished.Count(), 1u);
    EXPECT_TRUE(GameData::HasFinishTutorial());
    for (const char* button : kButtons) EXPECT_TRUE(table.Visible(UIType::GameView, button)) << button;
    // Without a backend the configuration's defaults leave the backend client on: the button shows, and a tap
    // says the account is still being set up (the account tests cover that).
    EXPECT_TRUE(table.Visible(UIType::GameView, "redBtn")) << "the red-packet button comes with the other buttons";
    EXPECT_EQ(battleScale(), 1.0f) << "and so does the battle button";
    EXPECT_FALSE(table.Visible(UIType::GameView, "guideMask"));
    EXPECT_FALSE(table.Visible(UIType::GameView, "Board/HandLayer/guideHand"));
    EXPECT_EQ(table.Screen().tipTxt.Get()->TextID(), "LB_GAME_TIP");
    EXPECT_TRUE(table.Visible(UIType::GameView, "tipTxt"));
    EXPECT_EQ(table.Numbers(), board) << "the game in progress goes on";
}

TEST(GameScreen, ScoreTextsFollowEveryMerge) {
    GameScreenTable table({.bestScore = 5});
    ASSERT_TRUE(table.IsOpen());
    for (const char* button : kButtons) EXPECT_TRUE(table.Visible(UIType::GameView, button)) << button;
    EXPECT_FALSE(table.Visible(UIType::GameView, "guideMask"));
    EXPECT_EQ(table.TextOf(UIType::GameView, "Scores/scoreTxt"), "0");
    EXPECT_EQ(table.TextOf(UIType::GameView, "Scores/BestPill/highTxt"), "5");
    // Three 3s in the bottom row, everything else distinct pairs that cannot merge.
    table.Arrange({3, 1, 2, 1, 2,  3, 2, 1, 2, 1,  3, 1, 2, 1, 2,  4, 2, 1, 2, 1,  5, 1, 2, 1, 2});
    ASSERT_TRUE(table.TapCell({0, 0}));
    ASSERT_TRUE(table.TapCell({0, 0}));
    table.Settle();
    EXPECT_EQ(table.TextOf(UIType::GameView, "Scores/scoreTxt"), std::to_string(GlobalGameManager::CurScore()));
    EXPECT_GE(GlobalGameManager::CurScore(), 4);
    EXPECT_EQ(table.TextOf(UIType::GameView, "Scores/BestPill/highTxt"), std::to_string(GameData::BestScore()));
}

// The back key asks once; pressed again it answers the open confirmation as its second button does (stay).
TEST(GameScreen, BackOpensOneExitConfirmationAndBackAgainStays) {
    GameScreenTable table;
    ASSERT_TRUE(table.IsOpen());
    puzzletest::BusRecorder playState(UI::MsgType::GAME_PLAY_STATE);
    table.PressBack();
    table.Step(3);
    EXPECT_EQ(table.Stack(), Only("ExitAffirmView"));
    EXPECT_TRUE(UI::DialogContext::isOpenExit);
    ASSERT_GE(playState.Count(), 1u);
    EXPECT_EQ(std::any_cast<UI::MsgSubType>(playState.Payloads().back()), UI::MsgSubType::GAME_PAUSE);
    const std::size_t asked = playState.Count();

    table.PressBack();
    table.Step(30);
    EXPECT_EQ(table.Stack(), (std::vector<std::string>{"GameView"}));
    EXPECT_FALSE(UI::DialogContext::isOpenExit);
    ASSERT_GT(playState.Count(), asked) << "the answer resumes play";
    EXPECT_EQ(std::any_cast<UI::MsgSubType>(playState.Payloads().back()), UI::MsgSubType::GAME_RESUME);
    EXPECT_EQ(engine::SceneManager::Of(table.GetEngine()).ActiveSceneName(), "Game") << "nothing leaves unconfirmed";
}

// A restart answered from either dialog: the same screen object, a new board, score 0, the best text current.
struct RestartCase {
    const char* name;
    bool fromPause;
};
void PrintTo(const RestartCase& c, std::ostream* out) { *out << c.name; }

class GameScreenRestart : public testing::TestWithParam<RestartCase> {};

TEST_P(GameScreenRestart, KeepsTheScreenAndDealsANewBoard) {
    GameScreenTable table({.bestScore = 40});
    ASSERT_TRUE(table.IsOpen());
    engine::Node* screen = table.View(UIType::GameView);
    GlobalGameManager::SetCurScore(75);  // a new best, stored at once
    const auto oldBricks = table.Bricks();
    ASSERT_EQ(oldBricks.size(), 25u);
    if (GetParam().fromPause) {
        ASSERT_TRUE(table.Tap(UIType::GameView, "pauseBtn"));
        table.RunFor(0.5);
        ASSERT_EQ(table.Stack(), Only("PauseView"));
        ASSERT_TRUE(table.Tap(UIType::PauseView, "Panel/restartBtn"));
    } else {
        GlobalGameManager::Instance()->GameOver("test");
        table.RunFor(0.5 + 3.0 + 0.6);  // the game-over card, then the new-record banner closes by itself
        ASSERT_EQ(table.Stack(), Only("GameOverView"));
        ASSERT_TRUE(table.Tap(UIType::GameOverView, "Panel/resetBtn"));
    }
    table.Settle();
    EXPECT_EQ(table.Stack(), std::vector<std::string>{"GameView"});
    EXPECT_EQ(table.View(UIType::GameView), screen);
    for (const auto& brick : oldBricks) EXPECT_EQ(brick.Get(), nullptr) << "an old brick is still on the board";
    EXPECT_EQ(table.Bricks().size(), 25u);
    EXPECT_EQ(GlobalGameManager::state, GameRunState::PLAYING);
    EXPECT_EQ(table.TextOf(UIType::GameView, "Scores/scoreTxt"), "0");
    EXPECT_EQ(table.TextOf(UIType::GameView, "Scores/BestPill/highTxt"), "75");
}

INSTANTIATE_TEST_SUITE_P(FromEitherDialog, GameScreenRestart,
                         testing::Values(RestartCase{"Pause", true}, RestartCase{"GameOver", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
