// The dialogs over the game screen, opened the way the game opens them and answered by taps: the game-over
// dialog's score pair, badge and sound, the new-record banner that closes itself, the pause dialog's three
// answers and its hold on the game clock, the resurrection countdown that stops while an ad video plays, the
// Pause component on its own, and the enter and exit clips every animated view template must find.
#include "GameScreenTable.h"

#include "../core/BusRecorder.h"

#include "config/GameData.h"
#include "config/ItemType.h"
#include "game/GameDialogContexts.h"
#include "game/GlobalGameManager.h"
#include "game/HomeScreenComponents.h"
#include "game/Pause.h"
#include "game/ResurrectionView.h"
#include "ads/AdTool.h"
#include "ui/AnimateView.h"
#include "ui/ContextManager.h"
#include "ui/DialogContext.h"
#include "bus/Message.h"
#include "bus/MsgType.h"
#include "ui/UIManager.h"
#include "ui/UIType.h"

#include "engine/core/Engine.h"
#include "engine/resources/Resources.h"
#include "engine/ui/Image.h"
#include "engine/scene/SceneManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <any>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

using corvan::eAudioId;
using gametest::GameScreenTable;
using UI::UIType;

// One match anywhere in the list is enough; how often the sound played and in what order is not
// checked.
bool Played(const GameScreenTable& table, eAudioId id) {
    const auto sounds = table.Sounds();
    return std::find(sounds.begin(), sounds.end(), id) != sounds.end();
}

// The pointer form of any_cast gives null for a payload of another type instead of throwing, so a
// recorder that also caught other payloads can be counted without filtering first.
std::size_t CountSubType(const puzzletest::BusRecorder& bus, UI::MsgSubType subType) {
    std::size_t count = 0;
    for (const std::any& payload : bus.Payloads())
        if (const auto* value = std::any_cast<UI::MsgSubType>(&payload); value && *value == subType) ++count;
    return count;
}

// ---- game over ----

struct GameOverCase {
    // Names the case in the test's generated name and, through PrintTo, in failure messages.
    const char* name;
    int best;
    int score;
    // The exact label text, trailing spaces included: the shorter number of the pair gets two
    // spaces for each digit it lacks, so 7 beside 120 is "7" and four spaces.
    const char* scoreText;
    const char* bestText;
    // Selects one of two outcomes: badge, Congrats and the extra banner when true, or Fail and the
    // dialog alone when false.
    bool record;
};
// GoogleTest finds this overload by argument-dependent lookup and prints the case's name; without
// it a failure would dump the struct's raw bytes.
void PrintTo(const GameOverCase& c, std::ostream* out) { *out << c.name; }

// The fixture adds nothing but the parameter; each test builds its own GameScreenTable, and the
// best score differs from case to case.
class GameDialogGameOver : public testing::TestWithParam<GameOverCase> {};

TEST_P(GameDialogGameOver, ShowsTheScorePairBadgeAndSound) {
    const GameOverCase& c = GetParam();
    GameScreenTable table({.bestScore = c.best});
    ASSERT_TRUE(table.IsOpen());
    // The recorder has to be listening before GameOver is called, or the pause message checked
    // below would be missed.
    puzzletest::BusRecorder playState(UI::MsgType::GAME_PLAY_STATE);
    GlobalGameManager::SetCurScore(c.score);
    GlobalGameManager::Instance()->GameOver("test");
    table.RunFor(0.5);

    EXPECT_EQ(table.TextOf(UIType::GameOverView, "Panel/infoRoot/ScoreRow/scoreTxt"), c.scoreText);
    EXPECT_EQ(table.TextOf(UIType::GameOverView, "Panel/infoRoot/BestRow/hightScoreTxt"), c.bestText);
    EXPECT_EQ(table.Visible(UIType::GameOverView, "Panel/rankObj"), c.record);
    EXPECT_EQ(Played(table, eAudioId::Congrats), c.record);
    EXPECT_EQ(Played(table, eAudioId::Fail), !c.record);
    EXPECT_GE(CountSubType(playState, UI::MsgSubType::GAME_PAUSE), 1u);
    const auto finished = table.Events("GameFinish");
    // The count check guards the first at(), which would throw for an event without a score. The
    // best score is read back after the game has ended, so for NewBest the event must carry the
    // updated 300 and not the 120 the table started with.
    const bool reported = std::any_of(finished.begin(), finished.end(), [&](const uitest::SentEvent& event) {
        return event.params.count("score") && event.params.at("score") == std::to_string(c.score) &&
               event.params.at("hightScore") == std::to_string(GameData::BestScore());
    });
    EXPECT_TRUE(reported) << "GameFinish with the score and the best score";

    // Without a record nothing opens above the game-over dialog, so the case ends here and the
    // rest follows the banner's life.
    if (!c.record) {
        EXPECT_EQ(table.Stack(), (std::vector<std::string>{"GameView", "GameOverView"}));
        return;
    }
    EXPECT_EQ(table.Stack(), (std::vector<std::string>{"GameView", "GameOverView", "NewRecordView"}));
    EXPECT_TRUE(Played(table, eAudioId::newrecordend));
    // With the 0.5 s above, this looks 3.1 s after the game ended, when the banner must still be
    // on top. The next run reaches 3.9 s, when it must be gone. A change to the banner's enter
    // animation or hold time has to stay inside that window.
    table.RunFor(2.6);  // 3 s from the end of the banner's enter animation
    EXPECT_EQ(table.Stack().back(), "NewRecordView") << "the banner stays 3 s";
    table.RunFor(0.8);
    EXPECT_EQ(table.Stack(), (std::vector<std::string>{"GameView", "GameOverView"})) << "the banner closed itself";
    // Leaving the stack and leaving the screen are checked apart: the context is already popped,
    // and this run gives the view time to finish hiding.
    table.RunFor(0.5);
    EXPECT_FALSE(table.Visible(UIType::NewRecordView, ""));
    EXPECT_TRUE(table.Visible(UIType::GameOverView, "Panel/resetBtn"));
}

// 7 against 120 is padded by two digits' worth, 100 against 120 and 4 against 9 have equal lengths
// and stay bare, and 300 beats 120, so both labels read 300.
INSTANTIATE_TEST_SUITE_P(Scores, GameDialogGameOver,
                         testing::Values(GameOverCase{"ShorterScorePadded", 120, 7, "7    ", "120", false},
                                         GameOverCase{"EqualLengthsAlone", 120, 100, "100", "120", false},
                                         GameOverCase{"ShorterBestPadded", 9, 4, "4", "9", false},
                                         GameOverCase{"NewBest", 120, 300, "300", "300", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GameDialog, GameOverHomeGoesThroughTheInterstitialThenHome) {
    GameScreenTable table({.bestScore = 50});
    ASSERT_TRUE(table.IsOpen());
    std::vector<std::string> ads;
    uitest::InterstitialStandIn ad(table.GetEngine(), &ads, 5);
    GlobalGameManager::SetCurScore(3);
    GlobalGameManager::Instance()->GameOver("test");
    table.RunFor(0.5);
    ASSERT_TRUE(table.Tap(UIType::GameOverView, "Panel/homeBtn"));
    // The second tap lands on another button of the same dialog while the ad is up. It must be
    // delivered, yet the list below may hold only one shown and closed pair, from the home button.
    ASSERT_TRUE(table.Tap(UIType::GameOverView, "Panel/resetBtn")) << "still on screen while the ad shows";
    EXPECT_EQ(table.Stack().back(), "GameOverView") << "nothing happens before the ad closes";
    table.Step(10);
    EXPECT_EQ(ads, (std::vector<std::string>{"ad shown GAMEOVER_HOME", "ad closed"})) << "one answer only";
    EXPECT_TRUE(table.Log().Contains("source:GameOverView")) << "home is asked for with the view's source";
}

// ---- pause ----

struct PauseCase {
    const char* name;
    const char* button;
    // Views from bottom to top, so the last entry is the one the player sees.
    std::vector<std::string> stackAfter;
    // Whether the bricks after the answer equal those taken before the pause; a false value also
    // means the score went back to 0.
    bool sameBoard;
};
void PrintTo(const PauseCase& c, std::ostream* out) { *out << c.name; }

class GameDialogPause : public testing::TestWithParam<PauseCase> {};

TEST_P(GameDialogPause, AnswersAndHoldsTheGameClock) {
    const PauseCase& c = GetParam();
    GameScreenTable table({.bestScore = 1280});
    ASSERT_TRUE(table.IsOpen());
    GlobalGameManager::SetCurScore(56);
    // Taken before the pause button is tapped, as the reference that tells a kept board from a
    // restarted one.
    const auto bricks = table.Bricks();
    puzzletest::BusRecorder playState(UI::MsgType::GAME_PLAY_STATE);
    ASSERT_TRUE(table.Tap(UIType::GameView, "pauseBtn"));
    table.RunFor(0.5);
    // 56 is two digits shorter than 1280, hence four trailing spaces, the same padding as in the
    // game-over dialog.
    EXPECT_EQ(table.TextOf(UIType::PauseView, "Panel/ScoreBox/Score/scoreTxt"), "56    ");
    EXPECT_EQ(table.TextOf(UIType::PauseView, "Panel/ScoreBox/Best/scoreHightTxt"), "1280");
    EXPECT_EQ(table.GetEngine().TimeScale(), 0.0f) << "the game clock is held";
    EXPECT_TRUE(table.Visible(UIType::PauseView, "Panel")) << "the dialog animates on real time";
    EXPECT_GE(CountSubType(playState, UI::MsgSubType::GAME_PAUSE), 1u);

    ASSERT_TRUE(table.Tap(UIType::PauseView, std::string("Panel/") + c.button));
    table.Settle();
    EXPECT_EQ(table.Stack(), c.stackAfter);
    // This holds for the home answer too: the clock runs again even though ExitAffirmView has
    // taken the pause dialog's place on the stack.
    EXPECT_EQ(table.GetEngine().TimeScale(), 1.0f);
    EXPECT_FALSE(table.Visible(UIType::PauseView, "")) << "the dialog hid after its exit animation";
    // No answer changes the scene, not even home, which at this point has only opened the
    // question.
    EXPECT_EQ(engine::SceneManager::Of(table.GetEngine()).ActiveSceneName(), "Game");
    const auto now = table.Bricks();
    EXPECT_EQ(now == bricks, c.sameBoard);
    if (!c.sameBoard) {
        EXPECT_EQ(GlobalGameManager::CurScore(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Answers, GameDialogPause,
    testing::Values(PauseCase{"Continue", "continueBtn", {"GameView"}, true},
                    PauseCase{"Restart", "restartBtn", {"GameView"}, false},
                    PauseCase{"HomeAsksFirst", "homeBtn", {"GameView", "ExitAffirmView"}, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Walks two holders through every way of taking and releasing the clock: adding the component,
// deactivating its node, activating it again and destroying it. The scale returns to 1 only when
// no active holder is left.
TEST(GameDialog, PauseComponentHoldsTheClockUntilTheLastOneLetsGo) {
    GameScreenTable table;
    ASSERT_TRUE(table.IsOpen());
    engine::Engine& engine = table.GetEngine();
    engine::Node* first = engine.CreateNode("First");
    engine::Node* second = engine.CreateNode("Second");
    // Adding the component to an active node stops the clock at once, with no frame run in
    // between.
    first->AddComponent<Pause>();
    EXPECT_EQ(engine.TimeScale(), 0.0f);
    second->AddComponent<Pause>();
    first->SetActive(false);
    EXPECT_EQ(engine.TimeScale(), 0.0f) << "another dialog still holds the game";
    second->SetActive(false);
    EXPECT_EQ(engine.TimeScale(), 1.0f);
    first->SetActive(true);
    EXPECT_EQ(engine.TimeScale(), 0.0f);
    engine::Destroy(first);
    // Destruction is given a frame to take effect before the clock is read, unlike the SetActive
    // calls above, whose effect is checked immediately.
    table.Step();
    EXPECT_EQ(engine.TimeScale(), 1.0f) << "a destroyed holder lets go";
}

// ---- the celebration of the first 11 ----

struct ElevenCase {
    const char* name;
    const char* button;
    // True when the answer deals a fresh board and clears the score, false when play goes on with
    // the score kept.
    bool newBoard;
};
void PrintTo(const ElevenCase& c, std::ostream* out) { *out << c.name; }

class GameDialogEleven : public testing::TestWithParam<ElevenCase> {};

TEST_P(GameDialogEleven, CelebrationGoesOnOrRestarts) {
    const ElevenCase& c = GetParam();
    GameScreenTable table({.bestScore = 5000});
    ASSERT_TRUE(table.IsOpen());
    // Two 10s side by side at the bottom; nothing else can merge.
    table.Arrange({10, 1, 2, 1, 2,  10, 2, 1, 2, 1,  3, 1, 2, 1, 2,  4, 2, 1, 2, 1,  5, 1, 2, 1, 2});
    // The arrangement lists five columns of five from the bottom up, so the 10s that open the
    // first two columns are neighbours on the bottom row. Both taps go to the same cell, and the
    // pair becomes an 11.
    ASSERT_TRUE(table.TapCell({0, 0}));
    ASSERT_TRUE(table.TapCell({0, 0}));
    table.RunFor(2.0);
    ASSERT_EQ(table.Stack(), (std::vector<std::string>{"GameView", "CompetedMergeView"}));
    EXPECT_TRUE(table.Visible(UIType::CompetedMergeView, "Panel/Brick"));
    // Read after the merge and before the answer. It must be above 0, or a kept score could not be
    // told from the 0 of a restart.
    const int score = GlobalGameManager::CurScore();
    EXPECT_GT(score, 0);

    ASSERT_TRUE(table.Tap(UIType::CompetedMergeView, std::string("Panel/") + c.button));
    table.Settle();
    EXPECT_EQ(table.Stack(), std::vector<std::string>{"GameView"});
    EXPECT_FALSE(table.Visible(UIType::CompetedMergeView, ""));
    const std::vector<int> numbers = table.Numbers();
    EXPECT_EQ(std::count(numbers.begin(), numbers.end(), 11), 0) << "the 11 vanished or the board is new";
    // A full five by five board in both cases: after going on, the place of the vanished 11 has
    // been filled again.
    EXPECT_EQ(table.Bricks().size(), 25u);
    EXPECT_EQ(GlobalGameManager::CurScore(), c.newBoard ? 0 : score);
}

INSTANTIATE_TEST_SUITE_P(Answers, GameDialogEleven,
                         testing::Values(ElevenCase{"GoOn", "btnCenter", false}, ElevenCase{"Restart", "btnOk", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GameDialog, CelebrationLayoutAsAnImageDialog) {
    GameScreenTable table;
    ASSERT_TRUE(table.IsOpen());
    puzzletest::BusRecorder playState(UI::MsgType::GAME_PLAY_STATE);
    const auto picture = engine::Resources::Load<engine::Sprite>("Textures/brick_5");
    ASSERT_TRUE(picture);
    // The context is built here from a bare sprite instead of being opened by a merge, and the
    // dialog must show that very sprite object.
    UI::ContextManager::PushContext(std::make_shared<CompetedMergeContext>(picture), true);
    table.RunFor(0.5);
    const engine::Node* brick = table.Find(UIType::CompetedMergeView, "Panel/Brick");
    ASSERT_NE(brick, nullptr);
    EXPECT_EQ(brick->GetComponent<engine::Image>()->GetSprite(), picture);
    EXPECT_GE(CountSubType(playState, UI::MsgSubType::GAME_PAUSE), 1u);
    // Resume messages sent while opening are counted first, so that the two required below can
    // only come from the pop and the exit.
    const std::size_t resumes = CountSubType(playState, UI::MsgSubType::GAME_RESUME);
    UI::ContextManager::Instance().Pop(UIType::CompetedMergeView, true);
    table.RunFor(0.5);
    EXPECT_FALSE(table.Visible(UIType::CompetedMergeView, ""));
    EXPECT_GE(CountSubType(playState, UI::MsgSubType::GAME_RESUME), resumes + 2) << "the screen beneath resumes, and the dialog again after its exit";
    EXPECT_EQ(table.Log().Count(engine::LogLevel::Error, "DialogView"), 0u) << "no dialog context needed";
}

// ---- resurrection ----

TEST(GameDialog, ResurrectionCountdownStopsWhileAnAdVideoPlays) {
    GameScreenTable table({.bestScore = 50});
    ASSERT_TRUE(table.IsOpen());
    // The 2 is the number of hearts offered: Heart2 is visible and Heart3 is not.
    UI::ContextManager::PushContext(std::make_shared<ResurrectionContext>(2), true);
    table.Step();
    EXPECT_FALSE(table.Visible(UIType::ResurrectionView, "Panel/noBtn")) << "give-up waits 1 s";
    EXPECT_TRUE(table.Visible(UIType::ResurrectionView, "Panel/Hearts/Heart2"));
    EXPECT_FALSE(table.Visible(UIType::ResurrectionView, "Panel/Hearts/Heart3"));
    EXPECT_TRUE(Played(table, eAudioId::Fail));
    table.RunFor(1.3);
    EXPECT_TRUE(table.Visible(UIType::ResurrectionView, "Panel/noBtn"));
    // A reference to the live component, so later reads of showTime see the countdown move;
    // running keeps the value as it stands now.
    auto& view = *table.View(UIType::ResurrectionView)->GetComponent<ResurrectionView>();
    const float running = view.showTime;
    EXPECT_LT(running, 4.2f);
    // The label shows whole seconds cut off, not rounded: 3.7 left reads as 3.
    EXPECT_EQ(table.TextOf(UIType::ResurrectionView, "Panel/Clock/numTxt"), std::to_string(int(running)));

    UI::Message::Send(UI::MsgType::ADS_WATCH_CHANGE, true);
    // The 3 s are far more than the tolerance of any later check, so a countdown that kept running
    // would show up clearly.
    table.RunFor(3.0);
    EXPECT_FLOAT_EQ(view.showTime, running) << "frozen while the video plays";
    UI::Message::Send(UI::MsgType::ADS_WATCH_CHANGE, false);
    table.RunFor(1.0);
    EXPECT_NEAR(view.showTime, running - 1.0f, 0.05f);
    EXPECT_EQ(table.Stack().back(), "ResurrectionView");

    // About one second of the saved time has already passed, so this run overshoots the end by
    // roughly a second, which leaves room for the game-over dialog to open.
    table.RunFor(running);
    EXPECT_EQ(table.Stack(), (std::vector<std::string>{"GameView", "GameOverView"})) << "time ran out: game over";
    EXPECT_EQ(GlobalGameManager::state, GameRunState::LOSE);
}

struct ReviveCase {
    const char* name;
    bool videoReady;
    // Has no effect when videoReady is false, since no video is drawn then.
    bool playedToTheEnd;
};
void PrintTo(const ReviveCase& c, std::ostream* out) { *out << c.name; }

class GameDialogRevive : public testing::TestWithParam<ReviveCase> {};

TEST_P(GameDialogRevive, ContinueNeedsARewardedVideoPlayedToTheEnd) {
    GameScreenTable table;
    ASSERT_TRUE(table.IsOpen());
    // Starting from two hearts makes the outcome readable: a granted revival leaves 1, a refused
    // one still 2.
    GameData::SetItemCnt(ItemType::Heart, 2);
    const ReviveCase& c = GetParam();
    // A fill rate of 1 or 0 decides whether a video is available. A length of 0 s makes the close
    // half a second later count as played to the end, while 60 s makes the same close an early
    // one.
    uitest::TestAds ads({.fillRate = c.videoReady ? 1.0 : 0.0, .videoSeconds = c.playedToTheEnd ? 0.0 : 60.0});
    puzzletest::BusRecorder revival(UI::MsgType::GAME_REVIVAL);
    UI::ContextManager::PushContext(std::make_shared<ResurrectionContext>(2), true);
    table.RunFor(0.5);
    ASSERT_TRUE(table.Tap(UIType::ResurrectionView, "Panel/continueBtn"));
    table.RunFor(0.5);
    EXPECT_EQ(ads.Layer().IsDrawn("AdRewardVideo"), c.videoReady);
    if (c.videoReady) {
        EXPECT_TRUE(ads.Layer().CloseRewardVideo());
        table.RunFor(0.5);
    }
    if (c.videoReady && c.playedToTheEnd) {
        EXPECT_EQ(table.Stack(), std::vector<std::string>{"GameView"});
        EXPECT_EQ(revival.Count(), 1u);
        EXPECT_EQ(GameData::GetItemCnt(ItemType::Heart), 1);
        EXPECT_EQ(GlobalGameManager::state, GameRunState::PLAYING);
    } else {
        EXPECT_EQ(revival.Count(), 0u);
        EXPECT_EQ(GameData::GetItemCnt(ItemType::Heart), 2);
        // Looked up by position, just above GameView, because in the NotReady case a TipView lies
        // on top of the offer.
        EXPECT_EQ(table.Stack().at(1), "ResurrectionView") << "the offer stays";
        if (!c.videoReady) {
            EXPECT_EQ(table.Stack(), (std::vector<std::string>{"GameView", "ResurrectionView", "TipView"}));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Video, GameDialogRevive,
                         testing::Values(ReviveCase{"PlayedToTheEnd", true, true},
                                         ReviveCase{"ClosedEarly", true, false},
                                         ReviveCase{"NotReady", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- every animated view template ----

// Most dialogs name their pop by resource path ("Anim/DialogPop"): a wrong path leaves the view without
// states, and it would appear and vanish without popping.
TEST(GameDialog, EveryAnimatedViewTemplateHasItsEnterAndExitClips) {
    GameScreenTable table;
    ASSERT_TRUE(table.IsOpen());
    // Must come before the loop, which creates the HelpView template and expects its component to
    // be found.
    RegisterHomeScreenComponents();  // the help pages' view
    const UIType* const entries[] = {
        &UIType::DialogView,       &UIType::ExitAffirmView,   &UIType::SettingView,       &UIType::TipView,
        &UIType::PauseView,        &UIType::HelpView,         &UIType::ResurrectionView,  &UIType::ContinueGameView,
        &UIType::CompetedMergeView, &UIType::NewRecordView,   &UIType::GameOverView,
    };
    for (const UIType* entry : entries) {
        // Fetches each view straight from the UI manager without pushing a context, so the
        // templates are checked without playing through the dialogs.
        engine::Node* root = UI::UIManager::Instance().GetSingleUI(*entry, false);
        ASSERT_NE(root, nullptr) << entry->ToString();
        // Asking for the shared base type lets one loop check all the views, whatever their own
        // class.
        const UI::AnimateView* view = root->GetComponent<UI::AnimateView>();
        ASSERT_NE(view, nullptr) << entry->ToString();
        EXPECT_GT(view->GetAnimationLength("OnEnter"), 0.0f) << entry->ToString();
        EXPECT_GT(view->GetExitAnimationLength(), 0.0f) << entry->ToString();
    }
}

}  // namespace
