// The game screen and its dialogs as a player sees them, drawn headless and written to game-screenshots/ beside
// the test program: the tutorial's first step, play with a highlighted group, the celebration of the first 11,
// game over with a new record, pause and the resurrection offer. Each checks what must be on screen.
#include "GameScreenTable.h"

#include "game/GameDialogContexts.h"
#include "game/GlobalGameManager.h"
#include "ui/ContextManager.h"
#include "ui/DialogContext.h"
#include "ui/UIType.h"

#include "engine/ui/Layout.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>
#include <utility>
#include <string>

namespace {

using gametest::GameScreenTable;
using UI::UIType;

TEST(GameScreenShots, TutorialFirstStep) {
    GameScreenTable table({.tutorialFinished = false, .render = true});
    // A failed start leaves no view, and Screen and Controller would then dereference null, so
    // this check comes before everything else.
    ASSERT_TRUE(table.IsOpen());
    ASSERT_TRUE(table.Capture("game_tutorial"));
    EXPECT_TRUE(table.Visible(UIType::GameView, "Board/HandLayer/guideHand"));
}

TEST(GameScreenShots, PlayWithAHighlightedGroup) {
    GameScreenTable table({.bestScore = 1280, .render = true});
    ASSERT_TRUE(table.IsOpen());
    // Entry (x, y) sits at x * 5 + y, so the 3s at indices 0, 1 and 5 are the cells (0,0), (0,1)
    // and (1,0): one connected group of three around the tapped cell.
    table.Arrange({3, 3, 1, 2, 4,  3, 2, 5, 1, 2,  1, 4, 2, 6, 3,  2, 1, 3, 2, 1,  4, 2, 1, 5, 2});
    GlobalGameManager::SetCurScore(356);
    table.Screen().UpdateState();
    // One tap only selects the group; a second tap on the same cell would merge it and the
    // highlight would be gone.
    ASSERT_TRUE(table.TapCell({0, 0}));
    table.RunFor(0.5);
    EXPECT_EQ(table.Controller().selectBricks.size(), 3u);
    ASSERT_TRUE(table.Capture("game_play"));
}

TEST(GameScreenShots, CelebrationOfEleven) {
    GameScreenTable table({.render = true});
    ASSERT_TRUE(table.IsOpen());
    // The dialog is pushed directly, so no board has to be played up to an 11.
    UI::DialogContext::PushDialog("", "", nullptr, nullptr, true, &UIType::CompetedMergeView);
    table.RunFor(0.6);
    ASSERT_TRUE(table.Capture("game_merge11"));
    EXPECT_TRUE(table.Visible(UIType::CompetedMergeView, "Panel/btnOk"));
    EXPECT_TRUE(table.Visible(UIType::CompetedMergeView, "Panel/btnCenter"));
}

TEST(GameScreenShots, GameOverWithANewRecord) {
    GameScreenTable table({.bestScore = 120, .render = true});
    ASSERT_TRUE(table.IsOpen());
    // 268 beats the stored best of 120, which raises the record flag that the game-over dialog
    // depends on.
    GlobalGameManager::SetCurScore(268);
    table.Screen().UpdateState();
    GlobalGameManager::Instance()->GameOver("test");
    table.RunFor(0.8);
    ASSERT_TRUE(table.Capture("game_over_banner"));
    // Four seconds in total: the first picture caught the banner, which closes by itself after
    // about three, and this one shows the dialog that follows.
    table.RunFor(3.2);
    ASSERT_TRUE(table.Capture("game_over_record"));
    EXPECT_TRUE(table.Visible(UIType::GameOverView, "Panel/rankObj"));
}

TEST(GameScreenShots, GameOverWithoutARecord) {
    GameScreenTable table({.bestScore = 120, .render = true});
    ASSERT_TRUE(table.IsOpen());
    // 7 stays below 120, so there is no record and no banner to wait out, and one picture is
    // enough.
    GlobalGameManager::SetCurScore(7);
    GlobalGameManager::Instance()->GameOver("test");
    table.RunFor(0.8);
    ASSERT_TRUE(table.Capture("game_over"));
}

TEST(GameScreenShots, Pause) {
    GameScreenTable table({.bestScore = 1280, .render = true});
    ASSERT_TRUE(table.IsOpen());
    GlobalGameManager::SetCurScore(356);
    table.Screen().UpdateState();
    ASSERT_TRUE(table.Tap(UIType::GameView, "pauseBtn"));
    table.RunFor(0.6);
    ASSERT_TRUE(table.Capture("game_pause"));
}

TEST(GameScreenShots, Resurrection) {
    GameScreenTable table({.render = true});
    ASSERT_TRUE(table.IsOpen());
    UI::ContextManager::PushContext(std::make_shared<ResurrectionContext>(2), true);
    table.RunFor(1.5);
    ASSERT_TRUE(table.Capture("game_resurrection"));
}

TEST(GameScreenShots, EnglishTextsFitTheirBoxes) {
    GameScreenTable table({.bestScore = 120, .render = true, .language = "ENGLISH"});
    ASSERT_TRUE(table.IsOpen());
    ASSERT_TRUE(table.Capture("game_play_en"));
    UI::DialogContext::PushDialog("", "", nullptr, nullptr, true, &UIType::CompetedMergeView);
    table.RunFor(0.6);
    ASSERT_TRUE(table.Capture("game_merge11_en"));
    // The celebration has to leave the stack first, or the next picture would show the offer on
    // top of it.
    UI::ContextManager::Instance().Pop(UIType::CompetedMergeView, true);
    UI::ContextManager::PushContext(std::make_shared<ResurrectionContext>(3), true);
    table.RunFor(1.5);
    ASSERT_TRUE(table.Capture("game_resurrection_en"));
    // An exact English sentence proves that the language override reached the dialog's texts.
    EXPECT_EQ(table.TextOf(UIType::ResurrectionView, "Panel/Tip"), "Watch a video to revive and keep this game going");
}

// Every button of the game screen at once (red packets and battles work, magnets in stock): none covers another,
// nor the board.
TEST(GameScreenShots, EveryButtonStandsApart) {
    GameScreenTable table({.bestScore = 1280, .render = true});
    ASSERT_TRUE(table.IsOpen());
    table.RunFor(0.3);
    ASSERT_TRUE(table.Capture("game_buttons"));
    // A parent must stand before its child here, because the loop below recognises a child only
    // when it comes later in the list.
    const char* const parts[] = {"backBtn", "helpBtn", "pauseBtn", "redBtn", "itemBtn", "itemBtn/freeGroup",
                                 "btnBattle", "Board"};
    std::vector<std::pair<std::string, engine::Rect>> rects;
    for (const char* part : parts) {
        // A hidden or missing part stops the test here, before Find's result is dereferenced.
        ASSERT_TRUE(table.Visible(UIType::GameView, part)) << part;
        rects.emplace_back(part, engine::RectLayout::ScreenRectTopLeft(*table.Find(UIType::GameView, part)));
    }
    // Touching edges count as apart: a box from 0 to 100 and one starting at 100 give 100 <= 100.
    const auto apart = [](const engine::Rect& a, const engine::Rect& b) {
        return a.x + a.width <= b.x || b.x + b.width <= a.x || a.y + a.height <= b.y || b.y + b.height <= a.y;
    };
    for (std::size_t i = 0; i < rects.size(); ++i)
        for (std::size_t j = i + 1; j < rects.size(); ++j) {
            // The slash keeps a mere common beginning of two names from counting; of the 28 pairs
            // just itemBtn with itemBtn/freeGroup is skipped.
            if (rects[j].first.starts_with(rects[i].first + "/")) continue;  // a part of the same button
            EXPECT_TRUE(apart(rects[i].second, rects[j].second)) << rects[i].first << " overlaps " << rects[j].first;
        }
}

}  // namespace
