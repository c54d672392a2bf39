// The turn, played on the test table: taps on bricks through the pointer input, frames stepped, then the
// board, the score, the sounds, the log and the bus looked at.
#include "BusRecorder.h"
#include "PuzzleTable.h"

#include "CellPrinting.h"

#include "config/GameData.h"
#include "core/BoardGeometry.h"
#include "game/GlobalGameManager.h"
#include "media/AudioManager.h"
#include "bus/MsgType.h"

#include "engine/tween/Tweens.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

using engine::Vector2Int;
using puzzletest::DrawBoard;
using puzzletest::PuzzleTable;
using puzzletest::QuietBoardWith;
using Cells = std::vector<Vector2Int>;

// Counts over the whole request list, which is not cleared here, so a later check in the same test
// includes the earlier sounds. Without an audio manager the count is 0.
std::size_t SoundCount(corvan::eAudioId id) {
    const corvan::AudioManager* audio = corvan::AudioManager::Instance();
    if (!audio) return 0;
    return static_cast<std::size_t>(std::count_if(audio->Requests().begin(), audio->Requests().end(),
                                                   [id](const auto& request) { return request.id == id; }));
}

// A brick without an image or sprite gives an empty name, so the comparison fails with a readable
// message instead of following a null.
std::string PictureOf(const NumberedBrick& brick) {
    const engine::Image* image = brick.sprite.Get();
    return image && image->GetSprite() ? image->GetSprite()->name : "";
}

class TurnTest : public testing::Test {
protected:
    // Each test gets its own fixture and so its own table. The assertion comes first because
    // StartGame uses the controller unchecked; when it fails, the test body does not run.
    void SetUp() override {
        ASSERT_TRUE(table.IsOpen());
        table.StartGame();
    }
    PuzzleTable table;
};

TEST_F(TurnTest, StartingBoardIsFullAndPlaying) {
    EXPECT_TRUE(table.SettledBoardProblems().empty()) << DrawBoard(table.Numbers());
    EXPECT_EQ(GlobalGameManager::state, GameRunState::PLAYING);
    EXPECT_EQ(GlobalGameManager::CurScore(), 0);
    // The full-board check above already rules out empty cells; this loop bounds the numbers
    // themselves.
    for (const int number : table.Numbers()) {
        EXPECT_GE(number, 1);
        EXPECT_LE(number, 3);  // dealt one by one onto a board that never holds more than a 3
    }
}

TEST_F(TurnTest, FirstTapHighlightsTheGroupInAreaOrderWithOneSelectSound) {
    table.Arrange(TUTORIAL_BOARD);
    ASSERT_TRUE(table.Tap({1, 2}));
    // The order matters, since vectors compare entry by entry: the tapped cell, then its
    // neighbours above, left and right, then the two cells reached through those.
    const Cells ones{{1, 2}, {1, 3}, {0, 2}, {2, 2}, {0, 3}, {2, 3}};
    EXPECT_EQ(table.SelectedCells(), ones);
    // One sound for the whole group of six, not one per brick; the log line is counted as well to
    // confirm it.
    EXPECT_EQ(SoundCount(corvan::eAudioId::select), 1u);
    EXPECT_EQ(table.Log().Count("play audio select"), 1u);
    for (int x = 0; x < 5; ++x) {
        for (int y = 0; y < 5; ++y) {
            const bool selected = std::find(ones.begin(), ones.end(), Vector2Int{x, y}) != ones.end();
            const NumberedBrick* brick = table.Controller().Get(x, y);
            const int number = TUTORIAL_BOARD[static_cast<std::size_t>(x * 5 + y)];
            // For (1, 2) the entry is 1 * 5 + 2 = 7, a selected 1, so the picture is
            // "brick_select_1"; the lone 4 at (4, 0) stays "brick_4".
            EXPECT_EQ(PictureOf(*brick), (selected ? "brick_select_" : "brick_") + std::to_string(number))
                << "(" << x << ", " << y << ")";
        }
    }
    EXPECT_EQ(table.Controller().curSelect.Get(), table.Controller().Get(1, 2));
}

TEST_F(TurnTest, LoneBrickSelectsNothingAndIsSilent) {
    table.Arrange(TUTORIAL_BOARD);
    // The tap itself succeeds because Tap only reports delivery; the empty selection below is what
    // shows that nothing was chosen.
    ASSERT_TRUE(table.Tap({4, 0}));  // the single 4
    EXPECT_TRUE(table.SelectedCells().empty());
    EXPECT_EQ(SoundCount(corvan::eAudioId::select), 0u);

    // A lone brick also drops a highlight that was there.
    ASSERT_TRUE(table.Tap({1, 2}));
    ASSERT_EQ(table.SelectedCells().size(), 6u);
    ASSERT_TRUE(table.Tap({4, 0}));
    EXPECT_TRUE(table.SelectedCells().empty());
    EXPECT_FALSE(table.Controller().curSelect);
    EXPECT_EQ(PictureOf(*table.Controller().Get(1, 2)), "brick_1");
    // The one sound belongs to the tap on the group of ones; neither tap on the lone 4 adds any.
    EXPECT_EQ(SoundCount(corvan::eAudioId::select), 1u);
}

TEST_F(TurnTest, TapOnAnotherGroupMovesTheHighlight) {
    table.Arrange(TUTORIAL_BOARD);
    ASSERT_TRUE(table.Tap({1, 2}));
    ASSERT_TRUE(table.Tap({0, 4}));  // the 2s along the top row
    EXPECT_EQ(table.SelectedCells(), (Cells{{0, 4}, {1, 4}, {2, 4}}));
    EXPECT_EQ(PictureOf(*table.Controller().Get(1, 2)), "brick_1");
    // One sound for each highlight, the first group's and the second's.
    EXPECT_EQ(SoundCount(corvan::eAudioId::select), 2u);
}

TEST_F(TurnTest, SecondTapMergesTheOnesIntoTheTappedBrickAndTheColumnsFall) {
    // The recorder is set up before the taps so that it is listening when the merge sends its
    // message.
    puzzletest::BusRecorder triggerRed(UI::MsgType::ON_TRIGGER_RED);
    table.Arrange(TUTORIAL_BOARD);
    ASSERT_TRUE(table.Tap({1, 2}));
    // A different brick of the same group than the first tap, which shows that the merge gathers
    // at the brick tapped second and not at curSelect from the first.
    ASSERT_TRUE(table.Tap({0, 3}));
    // The highlight is already gone one frame after the tap, before the bricks have finished
    // moving.
    EXPECT_TRUE(table.SelectedCells().empty());
    ASSERT_TRUE(table.Settle());

    // The score is the number of the brick made, 2, and not the sum of the six ones.
    EXPECT_EQ(GlobalGameManager::CurScore(), 2);
    EXPECT_EQ(SoundCount(corvan::eAudioId::merge), 1u);
    EXPECT_EQ(triggerRed.Count(), 1u);
    EXPECT_TRUE(table.SettledBoardProblems().empty()) << DrawBoard(table.Numbers());
    // The 2 made at (0, 3) and the 2 above it fell one row; columns 1 and 2 closed up under their top 2s.
    const std::vector<int> after = table.Numbers();
    // Takes only the lowest cells of a column, whose numbers follow from the layout; the cells
    // above them are refilled at random.
    const auto column = [&after](int x, int height) {
        return std::vector<int>(after.begin() + x * 5, after.begin() + x * 5 + height);
    };
    EXPECT_EQ(column(0, 4), (std::vector<int>{1, 3, 2, 2})) << DrawBoard(after);
    EXPECT_EQ(column(1, 3), (std::vector<int>{3, 3, 2})) << DrawBoard(after);
    EXPECT_EQ(column(2, 3), (std::vector<int>{3, 2, 2})) << DrawBoard(after);
    EXPECT_EQ(column(3, 5), (std::vector<int>{1, 2, 2, 3, 3})) << DrawBoard(after);
    EXPECT_EQ(column(4, 5), (std::vector<int>{4, 3, 1, 3, 3})) << DrawBoard(after);
    // With a 4 as the highest number the five new bricks are 1 to 3.
    for (const Vector2Int cell : Cells{{0, 4}, {1, 3}, {1, 4}, {2, 3}, {2, 4}}) {
        EXPECT_GE(table.NumberAt(cell), 1);
        EXPECT_LE(table.NumberAt(cell), 3);
    }
}

struct MergeCase {
    const char* name;
    Cells fives;  // the group, the first cell being the one tapped twice
    std::string banner;  // the banner picture shown; "" when the banner stays hidden
};

TEST_F(TurnTest, AnyGroupOfFivesMakesASixForSixPointsAndTheBannerFitsTheGroupSize) {
    // The picture number is the group size less 2, held at 5: three bricks give combo_1, five give
    // combo_3, seven give combo_5, and eight would give 6 but stays at combo_5. A pair shows no
    // banner. There is no case for six.
    const MergeCase cases[] = {
        {"two", {{2, 2}, {3, 2}}, ""},
        {"three", {{2, 2}, {3, 2}, {1, 2}}, "combo_1"},
        {"four", {{2, 2}, {3, 2}, {1, 2}, {0, 2}}, "combo_2"},
        {"five", {{2, 2}, {2, 3}, {2, 1}, {1, 2}, {3, 2}}, "combo_3"},
        {"seven", {{2, 2}, {0, 2}, {1, 2}, {3, 2}, {4, 2}, {2, 1}, {2, 0}}, "combo_5"},
        {"eight, past the last picture", {{2, 2}, {0, 2}, {1, 2}, {3, 2}, {4, 2}, {2, 1}, {2, 0}, {2, 3}}, "combo_5"},
    };
    engine::Node* banner = table.Controller().UI_ComboBox.Get();
    ASSERT_NE(banner, nullptr);
    for (const MergeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Score and log carry over from the previous round, so both are cleared for the exact
        // counts below.
        GlobalGameManager::SetCurScore(0);
        table.Log().Clear();
        // The quiet board holds only 1 to 4, so the fives form a group of exactly the listed
        // cells; the size check after the first tap confirms it.
        table.Arrange(QuietBoardWith(5, c.fives));
        ASSERT_TRUE(table.Tap(c.fives.front()));
        ASSERT_EQ(table.SelectedCells().size(), c.fives.size());
        ASSERT_TRUE(table.Tap(c.fives.front()));
        // Up to the raise at the end of the slide (the banner shows then, if at all).
        for (int frame = 0; frame < 60 && table.NumberAt(c.fives.front()) == 5; ++frame) table.Step();
        ASSERT_EQ(table.NumberAt(c.fives.front()), 6);

        EXPECT_EQ(table.Log().Count("ComboAction:" + std::to_string(c.fives.size())), 1u);
        if (c.banner.empty()) {
            EXPECT_EQ(table.Log().Count("ComboAction Not Reach"), 1u);
            EXPECT_FALSE(banner->ActiveSelf());
            EXPECT_FALSE(engine::Tweens::IsTweening("Combo3"));
        } else {
            EXPECT_EQ(table.Log().Count("ComboAction Not Reach"), 0u);
            EXPECT_TRUE(banner->ActiveSelf());
            const auto* picture = banner->GetChild(0)->GetComponent<engine::Image>();
            ASSERT_TRUE(picture->GetSprite());
            EXPECT_EQ(picture->GetSprite()->name, c.banner);
            // These must be looked at before Settle, which returns true only when no tween is
            // left.
            for (const char* id : {"Combo2", "Combo3", "Combo4", "Combo5"}) EXPECT_TRUE(engine::Tweens::IsTweening(id)) << id;
        }
        ASSERT_TRUE(table.Settle());
        // Six points whatever the group size: the score follows the new number, not the count of
        // bricks.
        EXPECT_EQ(GlobalGameManager::CurScore(), 6);
        EXPECT_TRUE(table.SettledBoardProblems().empty()) << DrawBoard(table.Numbers());
        // The banner fades out and hides by itself.
        EXPECT_FALSE(banner->ActiveSelf());
    }
}

TEST_F(TurnTest, BannerRestartsWhenAComboComesWhileItIsShowing) {
    const Cells left{{0, 0}, {0, 1}, {0, 2}};
    const Cells right{{4, 0}, {4, 1}, {4, 2}, {4, 3}};
    std::vector<int> board = QuietBoardWith(7, left);
    // The nines go into the far column, so the first merge, which moves only column 0, leaves them
    // where they are for the second pair of taps.
    for (const Vector2Int cell : right) board[static_cast<std::size_t>(cell.x * 5 + cell.y)] = 9;
    table.Arrange(board);
    ASSERT_TRUE(table.Tap({0, 0}));
    ASSERT_TRUE(table.Tap({0, 0}));
    // About two thirds of a second, so the second merge starts while the first one's banner is
    // still up.
    table.Step(40);
    ASSERT_TRUE(table.Tap({4, 0}));
    ASSERT_TRUE(table.Tap({4, 0}));
    table.Step(30);
    const engine::Node* banner = table.Controller().UI_ComboBox.Get();
    EXPECT_TRUE(banner->ActiveSelf());
    // The group of four replaces the combo_1 of the earlier group of three.
    EXPECT_EQ(banner->GetChild(0)->GetComponent<engine::Image>()->GetSprite()->name, "combo_2");
    ASSERT_TRUE(table.Settle());
    EXPECT_FALSE(banner->ActiveSelf());
    // The sevens make an 8 and the nines a 10, so both merges scored in full, 18 together.
    EXPECT_EQ(GlobalGameManager::CurScore(), 8 + 10);
}

// Up to a highest number of 4 the range is 1 to 3; a 5 widens it to 4 and a 6 to 5, where it
// stays, as the case with 10 shows.
TEST_F(TurnTest, NewBrickNumbersRangeByTheHighestNumberOnTheBoard) {
    struct Case {
        int highest;
        std::set<int> numbers;
    };
    const Case cases[] = {
        {1, {1, 2, 3}}, {4, {1, 2, 3}}, {5, {1, 2, 3, 4}}, {6, {1, 2, 3, 4, 5}}, {10, {1, 2, 3, 4, 5}},
    };
    for (const Case& c : cases) {
        std::vector<int> board(25, 1);
        // Entry 12 is the centre cell (2, 2); the rest are ones, so c.highest is the largest
        // number on the board.
        board[12] = c.highest;
        table.Arrange(board);
        std::set<int> drawn;
        // The sets are compared whole, so a number outside the range fails and so does one that
        // never came up. With an even draw from five numbers, the chance of 400 draws skipping a
        // given one is 0.8 to the power of 400, practically none.
        for (int i = 0; i < 400; ++i) drawn.insert(table.Controller().GetRandomNumber());
        EXPECT_EQ(drawn, c.numbers) << "highest " << c.highest;
    }
    // An empty board counts as no number at all.
    table.Arrange(std::vector<int>(25, 0));
    std::set<int> drawn;
    for (int i = 0; i < 400; ++i) drawn.insert(table.Controller().GetRandomNumber());
    EXPECT_EQ(drawn, (std::set<int>{1, 2, 3}));
}

TEST_F(TurnTest, RefillWithASixOnTheBoardDropsBricksOfOneToFive) {
    // A column of 2s merged at the bottom leaves four cells to refill; a 6 elsewhere raises the range.
    const Cells twos{{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}};
    std::vector<int> board = QuietBoardWith(2, {});
    for (const Vector2Int cell : twos) board[static_cast<std::size_t>(cell.x * 5 + cell.y)] = 7;
    // Entry 24 is the top right cell (4, 4), well away from column 0.
    board[24] = 6;
    std::multiset<int> dropped;
    for (int round = 0; round < 10; ++round) {
        table.Arrange(board);
        ASSERT_TRUE(table.Tap({0, 0}));
        ASSERT_TRUE(table.Tap({0, 0}));
        ASSERT_TRUE(table.Settle());
        // Starts at y = 1 because the merged brick stays at (0, 0). Four new bricks in each of ten
        // rounds give 40 numbers.
        for (int y = 1; y < 5; ++y) dropped.insert(table.NumberAt({0, y}));
    }
    // A multiset is sorted, so its first and last entries are the smallest and largest number
    // dropped; both ends of the range have to turn up among the 40.
    EXPECT_EQ(*dropped.begin(), 1);
    EXPECT_EQ(*dropped.rbegin(), 5);
}

TEST_F(TurnTest, TapsOutsidePlayingAreIgnoredWithTheStateInTheLog) {
    table.Arrange(TUTORIAL_BOARD);
    // Set after Arrange, which puts the state back to PLAYING.
    GlobalGameManager::state = GameRunState::LOSE;
    ASSERT_TRUE(table.Tap({1, 2}));
    EXPECT_EQ(table.Log().Count("game state LOSE"), 1u);
    EXPECT_TRUE(table.SelectedCells().empty());
    GlobalGameManager::state = GameRunState::PLAYING;
    // The same tap now selects all six ones, so the ignored tap left nothing behind.
    ASSERT_TRUE(table.Tap({1, 2}));
    EXPECT_EQ(table.SelectedCells().size(), 6u);
}

TEST_F(TurnTest, RestartDuringAMergeDealsAWholeNewBoard) {
    // From one frame to a full second after the merging tap, so that the restart hits different
    // stages with different work still pending.
    for (const int frames : {1, 8, 20, 40, 60}) {
        table.Arrange(TUTORIAL_BOARD);
        ASSERT_TRUE(table.Tap({1, 2}));
        ASSERT_TRUE(table.Tap({1, 2}));
        table.Step(frames);  // somewhere in the slide, the raise, the fall or the refill
        table.StartGame();   // what the game screen does on GAME_RESTART
        // StartGame settles too but drops the result; asking again makes a board that never comes
        // to rest fail here.
        ASSERT_TRUE(table.Settle());
        EXPECT_TRUE(table.SettledBoardProblems().empty()) << "restart after " << frames << " frames\n"
                                                          << DrawBoard(table.Numbers());
        // A merge left over from the old board that scored after the restart would show up as
        // points here.
        EXPECT_EQ(GlobalGameManager::CurScore(), 0) << "restart after " << frames << " frames";
        // Counts bricks in the scene and not in the grid, so an old brick that outlived the
        // restart would push the number above 25.
        EXPECT_EQ(table.LiveBricks().size(), 25u) << "restart after " << frames << " frames";
    }
}

TEST_F(TurnTest, StartingAGameScoresZeroAndKeepsTheRecordRule) {
    // A best of 0 makes every game a record from its start; the first merge then stores a best above 0.
    ASSERT_EQ(GameData::BestScore(), 0);
    table.StartGame();
    EXPECT_TRUE(GlobalGameManager::newScoreRecord);
    table.Arrange(QuietBoardWith(5, {{1, 1}, {2, 1}}));
    ASSERT_TRUE(table.Tap({1, 1}));
    ASSERT_TRUE(table.Tap({1, 1}));
    ASSERT_TRUE(table.Settle());
    // Two fives make a 6 worth 6 points, and that beats the stored 0.
    EXPECT_EQ(GameData::BestScore(), 6);

    // With a best above 0 a new game starts without the flag.
    table.StartGame();
    // The flag was true in the game before, so this also shows that a new game works it out again,
    // while the best of 6 stays and the score returns to 0.
    EXPECT_FALSE(GlobalGameManager::newScoreRecord);
    EXPECT_EQ(GlobalGameManager::CurScore(), 0);
    EXPECT_EQ(GameData::BestScore(), 6);
}

}  // namespace
