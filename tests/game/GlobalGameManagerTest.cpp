// The run-state manager: the score and its record rule, and the transitions between home and game, the back
// key and the application's background, return and quit, as the rest of the game sees them (contexts pushed,
// bus messages, scenes loaded, the player record on disk).
#include "game/GameContexts.h"
#include "game/GlobalGameManager.h"

#include "../core/BusRecorder.h"
#include "support/GameState.h"
#include "support/TestFiles.h"

#include "ads/AdTool.h"
#include "ui/AdStandInSupport.h"
#include "battle/BattleBaseContext.h"
#include "battle/BattleContexts.h"
#include "battle/BattleManager.h"
#include "config/GameData.h"
#include "config/ItemType.h"
#include "config/NumberConfig.h"
#include "config/SaveFileStore.h"
#include "config/SystemPrefs.h"
#include "config/LocalGlobalSetting.h"
#include "ui/SceneMgr.h"
#include "redpacket/SpriteManager.h"
#include "ui/ContextManager.h"
#include "ui/DialogContext.h"
#include "ui/TipContext.h"
#include "bus/MsgType.h"
#include "ui/UIType.h"
#include "util/Loom.h"
#include "util/Singleton.h"

#include "engine/core/Host.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/input/EventSystem.h"
#include "engine/resources/Resources.h"
#include "engine/scene/SceneManager.h"
#include "util/GameDesign.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <functional>

#include <any>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace {

using puzzletest::BusRecorder;

// The parent folders are made first because opening an output stream does not create them.
void WriteFile(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

// A file that cannot be opened gives an empty string, so a search in it fails as an ordinary
// expectation.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The pointer form of any_cast gives null for a payload of another type instead of throwing, so
// mixed payloads are skipped rather than ending the test.
std::size_t CountSubType(const BusRecorder& bus, UI::MsgSubType subType) {
    std::size_t count = 0;
    for (const std::any& payload : bus.Payloads()) {
        if (const auto* value = std::any_cast<UI::MsgSubType>(&payload); value && *value == subType) ++count;
    }
    return count;
}

// Runs the real manager on a headless host with two tiny scenes and a temporary data folder. SetUp
// and TearDown reset the shared game state on both sides, so neither a score, a context nor a
// preference passes from one test to the next.
class GlobalGameManagerTest : public testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetEchoToStderr(false);
        testsupport::ResetGameState();
        // Scenes of their own: the switches are what is under test, not the screens.
        WriteFile(res.Path() / "Scene/Home.json", R"({"name": "Home", "children": [{"name": "HomeThings"}]})");
        WriteFile(res.Path() / "Scene/Game.json", R"({"name": "Game", "children": [{"name": "GameThings"}]})");
        // From here on the names Home and Game resolve to the two files just written.
        engine::Resources::SetRoot(res.Path());
        engine::HostOptions options;
        options.headless = true;
        options.seed = 3;
        options.designSize = kGameDesignSize;
        options.dataDir = data.Path();
        options.render = false;
        host = std::make_unique<engine::Host>(options);
        // A fatal failure in SetUp keeps the test body from running, so the tests may use host and
        // manager without checking them.
        ASSERT_TRUE(host->Open());
        // The order matters: the preferences are read from the data folder that the open host
        // uses, then the save store is set up, and only then the player record.
        SystemPrefs::Instance().Reload();
        SaveFileStore::Instance().Init();
        GameData::Instance().Init();
        manager = GlobalGameManager::Instance();
        ASSERT_NE(manager, nullptr);
        host->Step();
    }
    void TearDown() override {
        // The host goes while the folders and overrides it was opened with still stand; the reload
        // at the end comes after the path override is lifted, so it no longer reads this test's
        // folder.
        host.reset();
        testsupport::ResetGameState();
        engine::Resources::SetRoot({});
        engine::Paths::SetOverride({});
        SystemPrefs::Instance().Reload();
        engine::Log::SetEchoToStderr(true);
    }

    // A failed assertion leaves only this helper: the failure is recorded, but the calling test
    // goes on.
    void LoadScene(const char* name) {
        ASSERT_TRUE(engine::SceneManager::Of(host->GetEngine()).LoadScene(name));
        host->Step();
    }
    // Gives null for an empty stack, and a dynamic cast of that is null too, so the tests can
    // check type and presence in one step.
    UI::ContextManager::ContextPtr Top() const { return UI::ContextManager::Instance().PeekOrNull(); }

    engine::LogCapture log;
    testsupport::TempDir res;
    testsupport::TempDir data;
    std::unique_ptr<engine::Host> host;
    // Borrowed from the singleton; the fixture never deletes it.
    GlobalGameManager* manager = nullptr;
};

// The rule is score >= best. So 119 against 120 leaves the flag down, 120 raises it without
// changing the best, and 0 against 0 already counts as a record.
TEST_F(GlobalGameManagerTest, ScoreAtOrAboveTheBestIsTheNewBest) {
    struct Case {
        const char* name;
        std::int32_t best;
        std::int32_t score;
        bool record;
        std::int32_t bestAfter;
    };
    const Case cases[] = {
        {"a new game with no best yet", 0, 0, true, 0},
        {"the first points with no best yet", 0, 6, true, 6},
        {"below the best", 120, 119, false, 120},
        {"equal to the best", 120, 120, true, 120},
        {"past the best", 120, 133, true, 133},
    };
    for (const Case& c : cases) {
        GameData::SetBestScore(c.best);
        // SetCurScore raises the flag but does not lower it, so without this line the record of 6
        // would carry over into the row with 119.
        GlobalGameManager::newScoreRecord = false;
        GlobalGameManager::SetCurScore(c.score);
        EXPECT_EQ(GlobalGameManager::CurScore(), c.score) << c.name;
        EXPECT_EQ(GlobalGameManager::newScoreRecord, c.record) << c.name;
        EXPECT_EQ(GameData::BestScore(), c.bestAfter) << c.name;
    }
    // The flag, once raised, stays for the game; the best follows the score while it leads.
    GameData::SetBestScore(10);
    GlobalGameManager::newScoreRecord = false;
    GlobalGameManager::SetCurScore(12);
    // The best goes from 10 to 12 and then to 15, while the flag was already up after the first of
    // the two calls.
    GlobalGameManager::SetCurScore(15);
    EXPECT_TRUE(GlobalGameManager::newScoreRecord);
    EXPECT_EQ(GameData::BestScore(), 15);
}

TEST_F(GlobalGameManagerTest, GameOverLosesAndOpensTheDialogWithTheScores) {
    GameData::SetBestScore(120);
    GlobalGameManager::state = GameRunState::PLAYING;
    // 7 is below the best of 120, so the dialog must get both numbers unchanged and no record.
    GlobalGameManager::SetCurScore(7);
    manager->GameOver("game");
    EXPECT_EQ(GlobalGameManager::state, GameRunState::LOSE);
    // The cast gives null when another context is on top, and the assertion below then stops the
    // test before the fields are read.
    const auto over = std::dynamic_pointer_cast<GameOverContext>(Top());
    ASSERT_NE(over, nullptr);
    EXPECT_TRUE(over->ViewType == UI::UIType::GameOverView);
    EXPECT_EQ(over->score, 7);
    EXPECT_EQ(over->hightScore, 120);
    EXPECT_FALSE(over->newHighScore);
    // An exact count, so that a second event for the same game would show up as well.
    EXPECT_EQ(log.Count("SendAnalyticsEvent : GameFinish"), 1u);
    // The string handed to GameOver appears here as the source of the ad request.
    EXPECT_TRUE(log.Contains("AdTool tag:RequestDefault  , source:game."));
}

TEST_F(GlobalGameManagerTest, RestartAsksTheGameScreenForANewBoard) {
    // The recorder has to exist before the call, since it can count only what is sent while it
    // listens.
    BusRecorder restart(UI::MsgType::GAME_RESTART);
    manager->RestartGame("GameOverView", 0.0f);
    // No frame was stepped in between, so the message must go out within the call itself.
    EXPECT_EQ(restart.Count(), 1u);
    EXPECT_EQ(log.Count("SendAnalyticsEvent : GameRestart"), 1u);
}

// Starts with two hearts and a lost game: one heart is spent, the state returns to PLAYING and the
// screen is told once.
TEST_F(GlobalGameManagerTest, ResurrectionSpendsAHeartAndPlaysOn) {
    BusRecorder revival(UI::MsgType::GAME_REVIVAL);
    GameData::SetItemCnt(ItemType::Heart, 2);
    GlobalGameManager::state = GameRunState::LOSE;
    manager->ResurrectionGame();
    EXPECT_EQ(GlobalGameManager::heart(), 1);
    EXPECT_EQ(GlobalGameManager::state, GameRunState::PLAYING);
    EXPECT_EQ(revival.Count(), 1u);
    EXPECT_TRUE(log.Contains("source:ReviveGame."));
    // Without hearts the count stays at 0.
    GameData::SetItemCnt(ItemType::Heart, 0);
    // The second revival starts from 0, where a plain subtraction would leave -1.
    manager->ResurrectionGame();
    EXPECT_EQ(GlobalGameManager::heart(), 0);
}

TEST_F(GlobalGameManagerTest, StartGameLoadsTheGameSceneBehindTheLoadingViewThenOpensTheGameScreen) {
    LoadScene("Home");
    // The home screen is put on the stack so that its removal can be seen below.
    UI::ContextManager::PushContext(std::make_shared<HomeContext>(false), true);
    manager->StartGame("HomeView", 0.5f);
    EXPECT_EQ(log.Count("SendAnalyticsEvent : GameStart"), 1u);
    // The home screen is gone and the loading view covers the switch.
    EXPECT_TRUE(std::dynamic_pointer_cast<SceneLoadingContext>(Top()));
    // Home was the one context before, so a count of 1 with the loading view on top means it was
    // replaced, not covered.
    EXPECT_EQ(UI::ContextManager::Instance().GetCount(), 1);
    // The switch needs frames to finish: nothing loads the scene while the test stands still.
    host->RunFrames(10);
    EXPECT_EQ(engine::SceneManager::Of(host->GetEngine()).ActiveSceneName(), "Game");
    EXPECT_TRUE(std::dynamic_pointer_cast<GameContext>(Top()));
    // Still one context, so the loading view has left the stack as well and the game screen does
    // not lie on top of it.
    EXPECT_EQ(UI::ContextManager::Instance().GetCount(), 1);
    // The manager lives on across the switch.
    EXPECT_EQ(GlobalGameManager::Instance(), manager);
}

TEST_F(GlobalGameManagerTest, ToHomeStopsPlayThenOpensHome) {
    BusRecorder playState(UI::MsgType::GAME_PLAY_STATE);
    LoadScene("Game");
    UI::ContextManager::PushContext(std::make_shared<GameContext>(), true);
    // Two contexts are open here, the game and its dialog, and both must be gone once home is
    // reached.
    UI::ContextManager::PushContext(std::make_shared<GameOverContext>(3, 5, false), true);
    manager->ToHome("GameOverView", 0.0f);
    // Checked before frames run, so the stop message has to go out at once, ahead of the scene
    // change.
    EXPECT_EQ(CountSubType(playState, UI::MsgSubType::GAME_STOP), 1u);
    host->RunFrames(10);
    EXPECT_EQ(engine::SceneManager::Of(host->GetEngine()).ActiveSceneName(), "Home");
    const auto home = std::dynamic_pointer_cast<HomeContext>(Top());
    ASSERT_NE(home, nullptr);
    EXPECT_FALSE(home->needStartIntAd);
    EXPECT_EQ(UI::ContextManager::Instance().GetCount(), 1);
}

// Both launches run in one test: one with the counter at 1, one with it at the marked value. The
// test therefore relies on that constant being something other than 1.
TEST_F(GlobalGameManagerTest, LaunchToHomeAsksForTheStartInterstitialOnlyAtTheMarkedLaunch) {
    for (const bool marked : {false, true}) {
        GameData::Prefs().startAppCnt = marked ? LocalGlobalSetting::INT_AD_APP_START_CNT : 1;
        // Read anew in each round, because the count from the first launch is still there in the
        // second.
        const int hearts = BattleManager::GetSingleton()->StartHeartCount();
        manager->LaunchToHome();
        host->RunFrames(10);
        const auto home = std::dynamic_pointer_cast<HomeContext>(Top());
        ASSERT_NE(home, nullptr);
        EXPECT_EQ(home->needStartIntAd, marked);
        EXPECT_EQ(BattleManager::GetSingleton()->StartHeartCount(), hearts + 1);
    }
}

TEST_F(GlobalGameManagerTest, BackKeyOutsideTheGameAsksBeforeQuitting) {
    LoadScene("Home");
    UI::ContextManager::PushContext(std::make_shared<HomeContext>(false), true);
    engine::EventSystem::Of(host->GetEngine()).InjectKey(SDLK_ESCAPE);
    host->RunFrames(2);
    EXPECT_TRUE(log.Contains("targetUI :path : View/HomeView name : HomeView"));
    const auto exit = std::dynamic_pointer_cast<UI::DialogContext>(Top());
    ASSERT_NE(exit, nullptr);
    EXPECT_TRUE(exit->ViewType == UI::UIType::ExitAffirmView);
    // The dialog speaks Chinese: the title is "Quit game", the question "Are you sure you want to
    // quit the game?", and the buttons read "Quit game" and "Continue game".
    EXPECT_EQ(exit->title, "退出游戏");
    EXPECT_EQ(exit->content, "确定退出游戏吗？");
    EXPECT_EQ(exit->okText, "退出游戏");
    EXPECT_EQ(exit->centerText, "继续游戏");
    EXPECT_FALSE(exit->isShowAD);
    // Continuing has no callback of its own; only the first button carries an action.
    EXPECT_FALSE(exit->onCenter);
    // The callback is checked before it is called directly below, which stands in for pressing the
    // button.
    ASSERT_TRUE(exit->onOk);
    exit->onOk();
    EXPECT_TRUE(host->GetEngine().IsQuitting());
}

// Two cases in one scene: with only the game screen on the stack the manager opens no dialog, and
// with a battle screen above it the key takes exactly that one away.
TEST_F(GlobalGameManagerTest, BackKeyInTheGameSceneIsLeftToTheGameScreenAndClosesABattleScreen) {
    LoadScene("Game");
    UI::ContextManager::PushContext(std::make_shared<GameContext>(), true);
    engine::EventSystem::Of(host->GetEngine()).InjectKey(SDLK_ESCAPE);
    host->RunFrames(2);
    // The game context is still on top, so the manager did not push the exit confirmation here as
    // it does in the home scene.
    EXPECT_TRUE(std::dynamic_pointer_cast<GameContext>(Top()));

    UI::ContextManager::PushContext(std::make_shared<BattleBaseContext>(UI::UIType::BattleMainView), true);
    ASSERT_EQ(UI::ContextManager::Instance().GetCount(), 2);
    engine::EventSystem::Of(host->GetEngine()).InjectKey(SDLK_ESCAPE);
    host->RunFrames(2);
    // From two contexts down to one: a single press closes the battle screen and leaves the game
    // beneath it.
    EXPECT_EQ(UI::ContextManager::Instance().GetCount(), 1);
    EXPECT_TRUE(std::dynamic_pointer_cast<GameContext>(Top()));
}

TEST_F(GlobalGameManagerTest, BackKeyPassesOverAToastAndClosesTheBattleScreenBeneathIt) {
    struct Case {
        const char* scene;
        // A factory instead of a finished context, because it is called twice: once for the
        // context to push and once for the view name to compare with.
        std::function<UI::ContextManager::ContextPtr()> screen;
    } cases[] = {{"Home", [] { return std::make_shared<HomeContext>(false); }},
                 {"Game", [] { return std::make_shared<GameContext>(); }}};
    for (const Case& c : cases) {
        LoadScene(c.scene);
        UI::ContextManager& stack = UI::ContextManager::Instance();
        // The second round would otherwise start on top of what the first one left behind.
        stack.PopAll();
        UI::ContextManager::PushContext(c.screen(), true);
        BattleMainContext::Push(1);
        // The toast says that the raid attempts are used up. It lies over the battle screen, so a
        // handler looking just at the top context would miss the screen that should close.
        UI::ContextManager::PushTip("抢夺次数已用尽", 2.0f);
        ASSERT_TRUE(std::dynamic_pointer_cast<UI::TipContext>(Top())) << c.scene << ": the toast is on top";

        engine::EventSystem::Of(host->GetEngine()).InjectKey(SDLK_ESCAPE);
        host->RunFrames(2);
        EXPECT_EQ(stack.GetUIType(UI::UIType::BattleMainView), nullptr) << c.scene << ": the battle screen closed";
        EXPECT_EQ(stack.GetUIType(UI::UIType::ExitAffirmView), nullptr) << c.scene << ": no exit confirmation";
        EXPECT_FALSE(UI::DialogContext::isOpenExit);
        // Asked with the toast's type, the stack must give the screen beneath the toast, so the
        // key closed the battle screen and nothing more.
        EXPECT_EQ(stack.PeekOrNull<UI::TipContext>()->ViewType.Name, c.screen()->ViewType.Name) << c.scene;
    }
}

// A rewarded video over the battle screen, as its extra-battles button shows one: the back key closes the video
// (unpaid, as its close button would) and nothing beneath; the next press closes the battle screen.
TEST_F(GlobalGameManagerTest, BackKeyOverAFullScreenAdClosesTheAdAloneFirst) {
    // The video runs 30 seconds, far longer than the few frames stepped here, so closing it is
    // bound to come before its end.
    uitest::TestAds ads({.fillRate = 1.0, .videoSeconds = 30.0, .unlocked = true});
    LoadScene("Home");
    UI::ContextManager& stack = UI::ContextManager::Instance();
    UI::ContextManager::PushContext(std::make_shared<HomeContext>(false), true);
    BattleMainContext::Push(0);
    host->RunFrames(5);  // the video loads
    // The reward callback sets this local by reference, so a reward paid by mistake would show in
    // the check below.
    bool rewarded = false;
    ASSERT_TRUE(AdTool::inst().ShowVideo("test", [&] { rewarded = true; }, {}, {}, {}, true));
    host->RunFrames(2);
    ASSERT_TRUE(ads.Layer().IsDrawn("AdRewardVideo"));

    // First press: the ad is the front-most thing on screen, although it is not a context on the
    // stack.
    engine::EventSystem::Of(host->GetEngine()).InjectKey(SDLK_ESCAPE);
    host->RunFrames(2);
    EXPECT_FALSE(ads.Layer().IsDrawn("AdRewardVideo"));
    EXPECT_FALSE(rewarded) << "closed before its end";
    EXPECT_NE(stack.GetUIType(UI::UIType::BattleMainView), nullptr) << "the battle screen is still there";

    // Second press: with the ad gone, the key reaches the battle screen. The exit confirmation
    // must not open in the same step.
    engine::EventSystem::Of(host->GetEngine()).InjectKey(SDLK_ESCAPE);
    host->RunFrames(2);
    EXPECT_EQ(stack.GetUIType(UI::UIType::BattleMainView), nullptr);
    EXPECT_EQ(stack.GetUIType(UI::UIType::ExitAffirmView), nullptr) << "one press, one answer";
}

TEST_F(GlobalGameManagerTest, BackgroundSavesTheRecordAndAReturnAfterLongEnoughShowsTheWelcomeBackAd) {
    BusRecorder playState(UI::MsgType::GAME_PLAY_STATE);
    auto config = std::make_shared<corvan::NumberConfig>();
    config->APP_RESUME_TIME_AD = 0;  // any absence is long enough
    corvan::NumberConfig::SetInstance(config);
    std::vector<std::string> shown;
    uitest::InterstitialStandIn ads(host->GetEngine(), &shown, 1);
    host->RunFrames(5);  // the interstitial loads
    GameData::SetBestScore(77);

    // Saving has to happen on the way into the background, since the file is read before any
    // further frame is run.
    host->GetEngine().NotifyApplicationPause(true);
    EXPECT_EQ(CountSubType(playState, UI::MsgSubType::GAME_PAUSE), 1u);
    // The record is stored as JSON inside another string, so its quotes are escaped in the file
    // and the search text contains the backslashes too.
    EXPECT_NE(ReadFile(data.Path() / "prefsData.txt").find("\\\"bestScore\\\":77"), std::string::npos)
        << ReadFile(data.Path() / "prefsData.txt");
    // No ad was showing, so this counts as an ordinary pause, which the welcome-back ad requires.
    EXPECT_TRUE(manager->isStandardPause);

    host->GetEngine().NotifyApplicationPause(false);
    EXPECT_EQ(CountSubType(playState, UI::MsgSubType::GAME_RESUME), 1u);
    host->RunFrames(5);
    // The whole list is compared, so a second ad or a different order would fail as well.
    EXPECT_EQ(shown, (std::vector<std::string>{"ad shown AppResume", "ad closed"}));
    // Not logged in, with no remote configuration loaded: it is asked for again.
    EXPECT_TRUE(log.Contains("NumberHelper RequestRemoteConfig"));
}

TEST_F(GlobalGameManagerTest, ReturnFromAPauseDuringAnAdShowsNoWelcomeBackAd) {
    auto config = std::make_shared<corvan::NumberConfig>();
    config->APP_RESUME_TIME_AD = 0;
    // Marks the configuration as loaded, which makes the return take the other path from the test
    // above: no new request, but the start checked at the end.
    config->isInited = true;
    corvan::NumberConfig::SetInstance(config);
    uitest::TestAds ads;
    host->RunFrames(5);  // the interstitial loads
    AdTool::inst().ShowIntAd(corvan::AdConfig::IntType::CDT45, "test", {});
    // The ad must really be up before the pause, or the test would be about an ordinary one.
    ASSERT_TRUE(AdTool::inst().IsShowing());
    host->RunFrames(2);
    ASSERT_TRUE(ads.Layer().IsDrawn("AdInterstitial"));
    host->GetEngine().NotifyApplicationPause(true);
    EXPECT_FALSE(manager->isStandardPause);
    // The ad is closed before the return, so the ad tool no longer reports one. Only what the
    // manager noted at the pause can still hold the welcome-back ad back.
    ads.Layer().CloseInterstitial();
    host->RunFrames(3);
    EXPECT_FALSE(AdTool::inst().IsShowing());
    host->GetEngine().NotifyApplicationPause(false);
    host->RunFrames(3);
    EXPECT_FALSE(ads.Layer().IsDrawn("AdInterstitial")) << "no welcome-back ad";
    // With the configuration loaded, the red-packet trigger is started instead of a new download.
    EXPECT_EQ(SpriteManager::GetSingleton()->InitCount(), 1);
}

TEST_F(GlobalGameManagerTest, QuitWritesThePlayerRecordAndTheSystemPreferences) {
    GameData::SetBestScore(31);
    SystemPrefs::Instance().SetInt("KEY_SHAKE_SWITCH", 0);  // switches are set without a flush of their own
    host->GetEngine().BeginQuit();
    EXPECT_NE(ReadFile(data.Path() / "prefsData.txt").find("\\\"bestScore\\\":31"), std::string::npos);
    // The reload drops the values held in memory, so the 0 must come from disk; a value that was
    // never written would come back as the default 1.
    SystemPrefs::Instance().Reload();
    EXPECT_EQ(SystemPrefs::Instance().GetInt("KEY_SHAKE_SWITCH", 1), 0);
}

}  // namespace
