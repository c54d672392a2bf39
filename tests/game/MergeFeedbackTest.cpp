// What a merge and the end of a game show and play on the real game screen, in English and in Chinese: the burst
// drawn above the board, the combo banner's cheer in the player's language (placed clear of the score, the board
// and the tip line), the rising "+N" and the score counting up, the merge sound climbing with quick merges, and
// the reason for the end over the greyed board before the dialog; the tutorial's tapping hand beside the digit
// and its closing texts. Each case also writes its picture.
#include "GameScreenTable.h"

#include "game/GlobalGameManager.h"
#include "ui/UIType.h"

#include "engine/audio/AudioSystem.h"
#include "engine/render/DrawList.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

namespace {

using gametest::GameScreenTable;
using UI::UIType;

struct Language {
    const char* name;
    const char* suffix;      // of the screenshots
    const char* cheerOf3;    // the banner of a group of three
    const char* cheerOf9;    // of a group past the last banner
    const char* noMoreMoves;
    const char* secondClosingText;
};

void PrintTo(const Language& language, std::ostream* os) { *os << language.name; }

const Language kLanguages[] = {
    {"ENGLISH", "en", "Nice!", "Unstoppable!", "No more moves", "Every merge scores, and bigger numbers score more"},
    {"CHINESESIMPLIFIED", "zh", "不错！", "无敌了！", "没有可以合成的数字了", "每次合成都能得分，数字越大分越高"},
};

// Three 3s at (0, 0), (0, 1) and (1, 0); no other neighbours match.
const std::vector<int> kTriple = {3, 3, 1, 2, 4, 3, 2, 5, 1, 2, 1, 4, 2, 6, 3, 2, 1, 3, 2, 1, 4, 2, 1, 5, 2};

// No two neighbours match: (x + 2y) mod 5 + 1.
std::vector<int> NoMoves() {
    std::vector<int> numbers;
    for (int x = 0; x < 5; ++x)
        for (int y = 0; y < 5; ++y) numbers.push_back((x + 2 * y) % 5 + 1);
    return numbers;
}

struct Box {
    float left, bottom, right, top;
};

Box WorldBox(const engine::Node& node, float grow = 1.0f) {
    const auto corners = engine::RectLayout::WorldCorners(node);
    Box box{corners[0].x, corners[0].y, corners[0].x, corners[0].y};
    for (const engine::Vector2 c : corners) {
        box.left = std::min(box.left, c.x);
        box.right = std::max(box.right, c.x);
        box.bottom = std::min(box.bottom, c.y);
        box.top = std::max(box.top, c.y);
    }
    const float cx = (box.left + box.right) / 2, cy = (box.bottom + box.top) / 2;
    const float hw = (box.right - box.left) / 2 * grow, hh = (box.top - box.bottom) / 2 * grow;
    return {cx - hw, cy - hh, cx + hw, cy + hh};
}

bool Overlap(Box a, Box b) { return a.left < b.right && b.left < a.right && a.bottom < b.top && b.bottom < a.top; }

// The draw order of this frame: the index of the last item under a node named `under`, or of the first item
// of a node named `name` (-1 when none draws).
struct Drawn {
    std::vector<engine::DrawItem> items;
    explicit Drawn(engine::Engine& engine) {
        engine::DrawList list;
        const engine::Vector2Int screen = engine.ScreenSize();
        list.Build(engine, {static_cast<float>(screen.x), static_cast<float>(screen.y)});
        items = list.Items();
    }
    static bool Below(const engine::Node* node, const std::string& name) {
        for (; node; node = node->Parent())
            if (node->Name() == name) return true;
        return false;
    }
    int First(const std::string& name) const {
        for (std::size_t i = 0; i < items.size(); ++i)
            if (items[i].alpha > 0.0f && Below(items[i].node, name)) return static_cast<int>(i);
        return -1;
    }
    int Last(const std::string& name) const {
        int last = -1;
        for (std::size_t i = 0; i < items.size(); ++i)
            if (Below(items[i].node, name)) last = static_cast<int>(i);
        return last;
    }
};

// The merge clips started so far ("merge", "merge_2", …).
std::vector<std::string> MergeClips(GameScreenTable& table) {
    std::vector<std::string> clips;
    for (const auto& played : engine::AudioSystem::Of(table.GetEngine()).Played())
        if (played.clip.find("merge") != std::string::npos) clips.push_back(played.clip);
    return clips;
}

class MergeFeedback : public ::testing::TestWithParam<Language> {};

TEST_P(MergeFeedback, AMergeBurstsAboveTheBoardCheersInTheLanguageAndCountsTheScoreUp) {
    const Language& language = GetParam();
    GameScreenTable table({.render = true, .language = language.name});
    ASSERT_TRUE(table.IsOpen());
    table.Arrange(kTriple);
    ASSERT_TRUE(table.TapCell({0, 0}));
    table.RunFor(0.3);
    ASSERT_TRUE(table.Capture(std::string("game_selected_") + language.suffix));
    ASSERT_TRUE(table.TapCell({0, 0}));
    table.RunFor(0.25);

    // The burst is drawn, above every brick of the board.
    const Drawn drawn(table.GetEngine());
    const int burst = drawn.First("Burst");
    ASSERT_GE(burst, 0) << "no burst drawn";
    EXPECT_NE(drawn.items[static_cast<std::size_t>(burst)].particles, nullptr);
    EXPECT_GT(burst, drawn.Last("Field"));

    // The banner's cheer is in the player's language, and it covers no score, brick or tip, even at its
    // overshoot.
    ASSERT_TRUE(table.Visible(UIType::GameView, "ComboBox"));
    EXPECT_EQ(table.TextOf(UIType::GameView, "ComboBox/comboTxt"), language.cheerOf3);
    const Box banner = WorldBox(*table.Find(UIType::GameView, "ComboBox"), 1.15f);
    for (const char* kept : {"Scores", "Board", "SafeArea/tipTxt", "SafeArea/TipPanel"})
        EXPECT_FALSE(Overlap(banner, WorldBox(*table.Find(UIType::GameView, kept)))) << kept;

    // "+4" rises from the merged brick; the score is still counting up to 4.
    ASSERT_TRUE(table.Visible(UIType::GameView, "scorePop"));
    EXPECT_EQ(table.TextOf(UIType::GameView, "scorePop/scorePopTxt"), "+4");
    const Box pop = WorldBox(*table.Find(UIType::GameView, "scorePop"));
    const Box merged = WorldBox(table.Controller().Get({0, 0})->GetNode());
    EXPECT_GT(pop.bottom + pop.top, merged.bottom + merged.top + 2 * 110.0f) << "it has begun to rise";
    EXPECT_NE(table.TextOf(UIType::GameView, "Scores/scoreTxt"), "4");
    ASSERT_TRUE(table.Capture(std::string("game_combo_") + language.suffix));

    table.RunFor(0.4);
    EXPECT_EQ(table.TextOf(UIType::GameView, "Scores/scoreTxt"), "4");
    table.RunFor(1.0);
    EXPECT_FALSE(table.Visible(UIType::GameView, "scorePop"));
    EXPECT_LT(Drawn(table.GetEngine()).First("Burst"), 0) << "the burst ends after its second";
}

TEST_P(MergeFeedback, EveryBannerPastTheLastUsesTheLastCheer) {
    const Language& language = GetParam();
    GameScreenTable table({.language = language.name});
    ASSERT_TRUE(table.IsOpen());
    table.Controller().ComboAction(9);
    table.Step();
    EXPECT_EQ(table.TextOf(UIType::GameView, "ComboBox/comboTxt"), language.cheerOf9);
}

TEST_P(MergeFeedback, TheEndSaysWhyOverTheGreyedBoardBeforeTheDialog) {
    const Language& language = GetParam();
    GameScreenTable table({.render = true, .language = language.name});
    ASSERT_TRUE(table.IsOpen());
    table.Arrange(NoMoves());
    EXPECT_FALSE(table.Visible(UIType::GameView, "overTip"));
    table.Controller().CheckGameOver();
    table.Step(30);  // 25 frames of grey-out, then the reason
    ASSERT_TRUE(table.Visible(UIType::GameView, "overTip"));
    EXPECT_EQ(table.TextOf(UIType::GameView, "overTip/overTipTxt"), language.noMoreMoves);
    EXPECT_EQ(table.Stack(), (std::vector<std::string>{"GameView"}));
    ASSERT_TRUE(table.Capture(std::string("game_over_reason_") + language.suffix));

    table.RunFor(1.0);  // the reason has stood about 1.1 s
    EXPECT_EQ(table.Stack(), (std::vector<std::string>{"GameView"}));
    EXPECT_EQ(GlobalGameManager::state, GameRunState::PLAYING);
    table.RunFor(0.3);
    EXPECT_EQ(GlobalGameManager::state, GameRunState::LOSE);
    const std::vector<std::string> stack = table.Stack();
    EXPECT_NE(std::find(stack.begin(), stack.end(), "GameOverView"), stack.end());

    // A new game takes the reason away.
    table.Controller().StartGame();
    EXPECT_FALSE(table.Visible(UIType::GameView, "overTip"));
}

TEST_P(MergeFeedback, TheTutorialHandTapsBesideTheDigitAndTheClosingTextsCanBeRead) {
    const Language& language = GetParam();
    GameScreenTable table({.tutorialFinished = false, .render = true, .language = language.name});
    ASSERT_TRUE(table.IsOpen());
    const engine::Node* finger = table.Find(UIType::GameView, "Board/HandLayer/guideHand/Finger");
    ASSERT_NE(finger, nullptr);
    ASSERT_TRUE(table.Visible(UIType::GameView, "Board/HandLayer/guideHand/Finger"));

    // The fingertip rests below the digit of the guided brick and presses towards it and lifts again.
    const engine::Node& guided = table.Controller().Get({1, 2})->GetNode();
    const Box brick = WorldBox(guided);
    const auto fingerBox = [&] { return WorldBox(*finger); };
    std::vector<float> tops;
    for (int i = 0; i < 6; ++i) {
        table.RunFor(0.15);
        const Box hand = fingerBox();
        tops.push_back(hand.top);
        EXPECT_LT(hand.top, (brick.bottom + brick.top) / 2 - 30.0f) << "the hand covers the digit";
        EXPECT_GT(hand.top, brick.bottom) << "the hand points at the brick";
    }
    EXPECT_GT(*std::max_element(tops.begin(), tops.end()) - *std::min_element(tops.begin(), tops.end()), 8.0f)
        << "the hand taps";
    ASSERT_TRUE(table.Capture(std::string("game_tutorial_hand_") + language.suffix));

    // The two forced merges, then each closing text stands 2.5 s.
    for (engine::Vector2Int cell : {engine::Vector2Int{1, 2}, {1, 2}}) ASSERT_TRUE(table.TapCell(cell));
    table.RunFor(2.0);
    for (engine::Vector2Int cell : {engine::Vector2Int{0, 2}, {0, 2}}) ASSERT_TRUE(table.TapCell(cell));
    table.RunFor(2.5 + 2.3);  // 2.3 s into the second closing text
    EXPECT_EQ(table.TextOf(UIType::GameView, "SafeArea/tipTxt"), language.secondClosingText);
    ASSERT_TRUE(table.Capture(std::string("game_tutorial_closing_") + language.suffix));
    table.RunFor(0.3);
    EXPECT_NE(table.TextOf(UIType::GameView, "SafeArea/tipTxt"), language.secondClosingText);
}

INSTANTIATE_TEST_SUITE_P(Languages, MergeFeedback, ::testing::ValuesIn(kLanguages),
                         [](const auto& info) { return std::string(info.param.suffix); });

TEST(MergeSound, QuickMergesClimbAndAPauseStartsAgain) {
    GameScreenTable table;
    ASSERT_TRUE(table.IsOpen());
    // Pairs of 5s, 7s and 9s on a board where nothing else matches; the merges' falls leave the others alone.
    std::vector<int> numbers = {5, 1, 2, 1, 2, 5, 2, 1, 2, 1, 9, 9, 3, 4, 3, 7, 3, 4, 3, 4, 7, 4, 3, 4, 3};
    table.Arrange(numbers);
    for (engine::Vector2Int cell : {engine::Vector2Int{0, 0}, {0, 0}}) ASSERT_TRUE(table.TapCell(cell));
    table.RunFor(0.3);
    for (engine::Vector2Int cell : {engine::Vector2Int{3, 0}, {3, 0}}) ASSERT_TRUE(table.TapCell(cell));
    table.RunFor(2.5);
    for (engine::Vector2Int cell : {engine::Vector2Int{2, 0}, {2, 0}}) ASSERT_TRUE(table.TapCell(cell));
    table.RunFor(0.5);
    EXPECT_EQ(table.Numbers()[0], 6);
    EXPECT_EQ(table.Numbers()[15], 8);
    EXPECT_EQ(table.Numbers()[10], 10);
    EXPECT_EQ(MergeClips(table), (std::vector<std::string>{"merge", "merge_2", "merge"}));
}

TEST(MergeSound, TheStepClimbsToFiveAndStaysThere) {
    GameScreenTable table;
    ASSERT_TRUE(table.IsOpen());
    GameController_Vantle& game = table.Controller();
    std::vector<int> steps;
    for (int i = 0; i < 7; ++i) {
        steps.push_back(game.NextChainStep());
        table.RunFor(0.5);
    }
    EXPECT_EQ(steps, (std::vector<int>{1, 2, 3, 4, 5, 5, 5}));
    table.RunFor(GameController_Vantle::kChainWindowSeconds);
    EXPECT_EQ(game.NextChainStep(), 1);
}

}  // namespace
