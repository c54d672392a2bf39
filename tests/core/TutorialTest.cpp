// The first game: the tutorial board, two forced merges with the hand, the masks and the guide texts, then the
// closing texts and the tutorial recorded as finished.
#include "BusRecorder.h"
#include "PuzzleTable.h"

#include "CellPrinting.h"

#include "config/GameData.h"
#include "config/SystemPrefs.h"
#include "core/BoardGeometry.h"
#include "lang/LocalizedText.h"
#include "bus/MsgType.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using engine::Vector2Int;
using puzzletest::PuzzleTable;
using Cells = std::vector<Vector2Int>;

class TutorialTest : public testing::Test {
protected:
    static puzzletest::TableOptions FirstGame() {
        puzzletest::TableOptions options;
        options.tutorialFinished = false;
        return options;
    }
    void SetUp() override {
        ASSERT_TRUE(table.IsOpen());
        table.Controller().StartGame();
        table.Settle();
    }

    std::string Tip() {
        const LocalizedText* text = table.Controller().guideTxt.Get();
        return text && text->GetNode().ActiveSelf() ? text->TextID() : "(hidden)";
    }
    // The cells whose bricks can be tapped (not masked).
    Cells Open() {
        Cells open;
        for (int x = 0; x < 5; ++x)
            for (int y = 0; y < 5; ++y)
                if (const NumberedBrick* brick = table.Controller().Get(x, y); brick && !brick->Mask())
                    open.push_back({x, y});
        return open;
    }
    bool HandOn(Vector2Int cell) {
        const engine::Node* hand = table.Controller().hand.Get();
        const engine::Vector2 at = table.Controller().GetBrickPosition({static_cast<float>(cell.x), static_cast<float>(cell.y)});
        return hand && hand->ActiveSelf() && hand->Transform().anchoredPosition == at;
    }
    bool HandShown() { return table.Controller().hand.Get()->ActiveSelf(); }
    bool BoardMaskShown() { return table.Controller().mask.Get()->ActiveSelf(); }

    PuzzleTable table{FirstGame()};
};

const Cells kOnes{{0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 2}, {2, 3}};

TEST_F(TutorialTest, FirstGameStartsOnTheTutorialBoardWithOnlyTheOnesOpen) {
    EXPECT_EQ(table.Numbers(), std::vector<int>(TUTORIAL_BOARD.begin(), TUTORIAL_BOARD.end()));
    EXPECT_EQ(Tip(), "LB_GUIDE_2");
    EXPECT_TRUE(HandOn({1, 2}));
    EXPECT_TRUE(BoardMaskShown());
    EXPECT_EQ(Open(), kOnes);

    ASSERT_TRUE(table.Tap({4, 0}));  // the 4: masked
    EXPECT_EQ(table.Log().Count("4 active:False"), 1u);
    EXPECT_TRUE(table.SelectedCells().empty());
    ASSERT_TRUE(table.Tap({2, 3}));
    EXPECT_EQ(table.SelectedCells().size(), 6u);
    EXPECT_EQ(Tip(), "LB_GUIDE_3");
    table.RunFor(0.55);
    EXPECT_EQ(Tip(), "LB_GUIDE_4");
    EXPECT_TRUE(HandOn({1, 2}));
}

TEST_F(TutorialTest, TwoForcedMergesThenTheClosingTextsFinishTheTutorial) {
    puzzletest::BusRecorder finished(UI::MsgType::TUTORIAL_FINISH);
    ASSERT_TRUE(table.Tap({1, 2}));
    // The merging tap within 0.5 s skips "LB_GUIDE_4".
    ASSERT_TRUE(table.Tap({1, 2}));
    EXPECT_EQ(Tip(), "LB_GUIDE_5");
    EXPECT_FALSE(HandShown());
    EXPECT_TRUE(Open().empty());  // nothing can be tapped until the next step
    table.RunFor(1.0);
    EXPECT_TRUE(Open().empty());
    table.RunFor(0.55);
    EXPECT_EQ(Tip(), "LB_GUIDE_6");
    EXPECT_TRUE(HandOn({0, 2}));
    ASSERT_TRUE(table.Settle());
    EXPECT_EQ(table.NumberAt({1, 2}), 2);
    EXPECT_EQ(table.NumberAt({0, 2}), 2);
    const Cells twos = table.Controller().GetSameNumberArea({0, 2});
    Cells open = Open();
    std::sort(open.begin(), open.end());
    Cells expected = twos;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(open, expected);

    // Outside the group of (0, 2) the gate refuses, even for a brick that is not masked.
    const Vector2Int outside{4, 0};
    table.Controller().Get(outside)->SetMask(false);
    ASSERT_TRUE(table.Tap(outside));
    EXPECT_TRUE(table.SelectedCells().empty());

    ASSERT_TRUE(table.Tap({0, 2}));
    EXPECT_EQ(table.SelectedCells().size(), twos.size());
    EXPECT_FALSE(HandShown());
    table.RunFor(0.55);
    EXPECT_EQ(Tip(), "LB_GUIDE_4");
    EXPECT_TRUE(HandOn({0, 2}));
    ASSERT_TRUE(table.Tap({0, 2}));
    EXPECT_EQ(Tip(), "LB_GUIDE_7");
    EXPECT_FALSE(HandShown());
    EXPECT_FALSE(BoardMaskShown());
    EXPECT_FALSE(table.Controller().isForceGuide);
    EXPECT_EQ(Open().size(), 25u - (twos.size() - 1));  // the merged group's others are off the board

    // Each closing text stays 2.5 s, long enough to be read, then the next one follows.
    const char* closing[] = {"LB_GUIDE_7", "LB_GUIDE_8", "LB_GUIDE_9", "LB_GUIDE_10", "(hidden)"};
    table.RunFor(0.05);
    for (std::size_t i = 0; i + 1 < std::size(closing); ++i) {
        table.RunFor(2.4);  // 2.45 s into text i
        EXPECT_EQ(Tip(), closing[i]);
        EXPECT_FALSE(GameData::HasFinishTutorial());
        table.RunFor(0.1);  // 0.05 s into the next
        EXPECT_EQ(Tip(), closing[i + 1]);
    }
    EXPECT_TRUE(GameData::HasFinishTutorial());
    EXPECT_EQ(finished.Count(), 1u);
    EXPECT_EQ(table.Log().Count("完成引导."), 1u);
    EXPECT_EQ(SystemPrefs::Instance().GetInt("IsTutorial", 0), 100);

    // The game goes on with every brick open; the next game has a random board.
    ASSERT_TRUE(table.Settle());
    EXPECT_EQ(Open().size(), 25u);
    table.StartGame();
    EXPECT_NE(table.Numbers(), std::vector<int>(TUTORIAL_BOARD.begin(), TUTORIAL_BOARD.end()));
}

TEST_F(TutorialTest, LeavingBeforeTheEndStartsTheTutorialAgain) {
    ASSERT_TRUE(table.Tap({1, 2}));
    ASSERT_TRUE(table.Tap({1, 2}));
    table.Settle();
    table.StartGame();
    EXPECT_FALSE(GameData::HasFinishTutorial());
    EXPECT_EQ(table.Numbers(), std::vector<int>(TUTORIAL_BOARD.begin(), TUTORIAL_BOARD.end()));
    EXPECT_EQ(table.Controller().guideStep, 1);
    EXPECT_EQ(Tip(), "LB_GUIDE_2");
    EXPECT_EQ(Open(), kOnes);
}

}  // namespace
