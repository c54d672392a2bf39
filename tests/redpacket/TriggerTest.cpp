// The red-packet trigger's decisions that need no screen: the chance roll with its balance steps, the tutorial
// and free-packet rules, pause and resume only once play has started, the dismissal's two words; and the
// red-packet button it drives.

#include "backend/BlockManager.h"
#include "bus/Message.h"
#include "bus/MsgType.h"
#include "config/GameData.h"
#include "config/NumberConfig.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorJson.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/resources/Resources.h"
#include "lang/PlayerTips.h"
#include "ui/ContextManager.h"
#include "redpacket/RedContexts.h"
#include "redpacket/RedPackageButton.h"
#include "redpacket/SpriteManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "support/GameState.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <any>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// Drives the SpriteManager singleton on a real engine with rendering off, and judges its decisions
// by return values, log lines and the play-state messages it sends. The base fixture resets the
// shared game state before and after a case and records what arrives on GAME_PLAY_STATE. Button
// adds a hand-wired button node with an animator; Working adds a switched-on backend client and a
// resource folder holding the offer's template. Both run the base SetUp before their own and the
// base TearDown last, because their own steps need the engine and the temp folder. Cases set rates
// through NumberConfig and balances through BlockManager before they ask for a decision.
class Trigger : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before the reset and the engine, so that whatever they resolve through Paths lands
        // in the temp folder.
        engine::Paths::SetOverride(dir.Path());
        testsupport::ResetGameState();
        engine = std::make_unique<engine::Engine>();
        engine->SetRenderingEnabled(false);
        plays = UI::Message::AddListener(UI::MsgType::GAME_PLAY_STATE, {this, &Trigger::OnPlayState});
        // With the tutorial done and no free packet, a roll depends on the configured rate alone;
        // cases that want something else override this afterwards.
        GameData::SetHasFinishTutorial(true);
        GameData::SetHasFreeRedPack(false);
    }
    void TearDown() override {
        // The listener holds this fixture, so it goes first: a play-state message sent while the
        // engine shuts down is then no longer recorded.
        plays.Release();
        engine.reset();
        testsupport::ResetGameState();
        engine::Paths::SetOverride({});
    }
    void OnPlayState(const std::any& payload) {
        // The pointer form of any_cast gives null for another payload type instead of throwing, so
        // such a message is skipped.
        if (const auto* sub = std::any_cast<UI::MsgSubType>(&payload)) states.push_back(*sub);
    }
    // Steps at 10, 50, 100 and 200 yuan; only the second step ever passes.
    static void StepsWhereOnlyStep2Passes() {
        corvan::NumberConfig::Init(R"({"veskoConfig":{"defaultRate":0,"ControlStep1Lv":10,"ControlStep1Value":0,
            "ControlStep2Lv":50,"ControlStep2Value":1,"ControlStep3Lv":100,"ControlStep3Value":0,
            "ControlStep4Lv":200,"ControlStep4Value":0}})");
    }
    static SpriteManager& Sprite() { return *SpriteManager::GetSingleton(); }

    // Declared before the engine and so destroyed after it; the folder is still there if a failed
    // SetUp leaves the engine to the destructor.
    testsupport::TempDir dir;
    // Captures from construction on, so lines logged during SetUp can be checked by a case as
    // well.
    engine::LogCapture log;
    std::unique_ptr<engine::Engine> engine;
    UI::Subscription plays;
    std::vector<UI::MsgSubType> states;
};

// The balance is in hundredths of a yuan. 5000 is exactly 50 yuan, not above step 2, so step 1
// applies with rate 0; 5001 reaches step 2 with rate 1. 10001 is above both 50 and 100 yuan: it
// fails only because the higher step is tested first. 1000 is not above step 1 either and falls
// back to the default rate. Rates of 0 and 1 keep the random roll out of the result.
TEST_F(Trigger, TheBalanceStepsAreStrictlyGreaterAndTestedFromTheTop) {
    StepsWhereOnlyStep2Passes();
    struct Case {
        int totalCash;
        bool passes;
    } cases[] = {{5000, false}, {5001, true}, {10000, true}, {10001, false}, {1000, false}, {20001, false}};
    for (const Case& c : cases) {
        BlockManager::inst().UserData().totalCash = c.totalCash;
        EXPECT_EQ(Sprite().CheckChance(true), c.passes) << "balance " << c.totalCash;
    }
    EXPECT_TRUE(log.Contains("Red Chance = ")) << "each roll is logged with its rate";
}

TEST_F(Trigger, TutorialFirstThenButtonTapsAndFreePacketsAlwaysPass) {
    corvan::NumberConfig::Init(R"({"veskoConfig":{"defaultRate":0}})");
    // The argument tells a rolled trigger (true) from a button tap (false). The tutorial rule
    // comes before that distinction, so both are refused here.
    GameData::SetHasFinishTutorial(false);
    EXPECT_FALSE(Sprite().CheckChance(false)) << "a button tap before the tutorial ends";
    EXPECT_FALSE(Sprite().CheckChance(true));
    GameData::SetHasFinishTutorial(true);
    EXPECT_TRUE(Sprite().CheckChance(false)) << "button taps are never rolled";
    EXPECT_FALSE(Sprite().CheckChance(true)) << "rate 0 never passes";
    GameData::SetHasFreeRedPack(true);
    EXPECT_TRUE(Sprite().CheckChance(true)) << "a free packet passes the roll";
}

TEST_F(Trigger, PauseAndResumeOnlyOncePlayHasStarted) {
    Sprite().PauseGame();
    Sprite().ResumeGame();
    EXPECT_TRUE(states.empty());
    EXPECT_TRUE(log.Contains("Game not started when trying to invke pause!"));
    EXPECT_TRUE(log.Contains("Game not started when trying to invke resume!"));
    // The turning point of the case: before it the two calls only log, after it each sends one
    // message, in call order.
    Sprite().OnStageStart();
    Sprite().PauseGame();
    Sprite().ResumeGame();
    EXPECT_EQ(states, (std::vector<UI::MsgSubType>{UI::MsgSubType::GAME_PAUSE, UI::MsgSubType::GAME_RESUME}));
}

TEST_F(Trigger, TheDismissalsTwoWordsDecideTheAnimation) {
    // The first two rows start from the opposite of the expected state, so the dismissal has to
    // change it: after a first word of true, the animation is the reverse of the second word. The
    // last two rows start from the expected state, which has to survive the dismissal.
    struct Case {
        const char* param;
        bool before;
        bool after;
    } cases[] = {{"true|false", false, true}, {"true|true", true, false}, {"false|false", true, true},
                 {"false|true", false, false}};
    for (const Case& c : cases) {
        // Set anew for each row, since the singleton would otherwise carry the previous row's
        // result over.
        Sprite().SetRedPacketButtonAnimate(c.before);
        Sprite().OnRedPacketDismiss(c.param, false);
        EXPECT_EQ(Sprite().ButtonAnimating(), c.after) << c.param;
    }
    EXPECT_TRUE(log.Contains("Android onRedPacketDismiss! canOpen = true, open = false"));
}

TEST_F(Trigger, NothingOpensWhileRedPacketsDoNotWork) {
    BlockManager::inst().Init(false);
    // The free packet rules out the chance roll as the reason for the refusals below.
    GameData::SetHasFreeRedPack(true);
    EXPECT_FALSE(Sprite().IsRedPacketWorking());
    EXPECT_FALSE(Sprite().TryShowRedPacket(true, false, "ClickRedBtn"));
    UI::Message::Send(UI::MsgType::ON_TRIGGER_RED);
    EXPECT_TRUE(states.empty()) << "nothing paused";
}

}  // namespace

namespace {

// The button as a screen holds it: a waiting packet, the balance text and its picture, a button to tap.
class Button : public Trigger {
protected:
    void SetUp() override {
        Trigger::SetUp();
        root = engine->CreateNode("btnRedPackage");
        // The handles are wired by hand. The first engine step at the end of SetUp comes only
        // after all of them are set, so whatever the component does on its first frame finds them.
        red = root->AddComponent<RedPackageButton>();
        red->btn = engine::Handle<engine::Button>(root->AddComponent<engine::Button>());
        red->txt = engine::Handle<engine::Text>(engine->CreateNode("txt", root)->AddComponent<engine::Text>());
        red->img1 = engine::Handle<engine::Node>(engine->CreateNode("img1", root));
        red->img2 = engine::Handle<engine::Node>(engine->CreateNode("img2", root));
        // The screens' animator: the game's own controller.
        previousRoot = engine::Resources::Root();
        engine::Resources::SetRoot(VANTLE_RES_DIR);
        auto* animator = root->AddComponent<engine::Animator>();
        animator->SetController(engine::Resources::Load<engine::AnimatorController>("Anim/RedPackageButton"));
        red->anim = engine::Handle<engine::Animator>(animator);
        engine->Step(1.0f / 60.0f);
    }
    void TearDown() override {
        // The root is static and would leak into later tests. The cache is emptied as well, so
        // that an asset loaded from this root cannot answer for the same name under another one.
        engine::Resources::SetRoot(previousRoot);
        engine::Resources::ClearCache();
        Trigger::TearDown();
    }
    bool Shown(const char* part) const {
        // The text is held as a component, so its node is asked; the pictures are nodes
        // themselves. Any name other than txt and img1 reads img2.
        if (std::string(part) == "txt") return red->txt.Get()->GetNode().ActiveSelf();
        return (std::string(part) == "img1" ? red->img1 : red->img2).Get()->ActiveSelf();
    }

    // Returns the largest turn of img1 in either direction over frames of 1/60 second. The peak is
    // needed because a swinging picture passes through zero, and the last frame alone could read
    // as still.
    float Wiggle(float seconds) {
        float most = 0.0f;
        for (float t = 0.0f; t < seconds; t += 1.0f / 60.0f) {
            engine->Step(1.0f / 60.0f);
            most = std::max(most, std::abs(red->img1.Get()->Transform().localRotation));
        }
        return most;
    }

    // Not owned: the node and its component belong to the engine and must not be used once the
    // node is destroyed.
    engine::Node* root = nullptr;
    RedPackageButton* red = nullptr;
    std::filesystem::path previousRoot;
};

TEST_F(Button, TheTriggerDrivesTheButtonAndATapAsksTheTrigger) {
    EXPECT_TRUE(log.Contains("Android OnRedPacketCreateUi"));
    Sprite().OnRedPacketResumeUi(root);
    EXPECT_FALSE(root->ActiveSelf()) << "hidden while red packets do not work";

    // Stops the case here if the controller failed to load, as the animator checks below would
    // mean nothing without it.
    ASSERT_NE(red->anim.Get()->Controller(), nullptr) << "the game's button controller loads";
    root->SetActive(true);  // as a working screen shows it
    Sprite().SetRedPacketButtonAnimate(true);
    EXPECT_TRUE(red->anim.Get()->GetBool("isPlay"));
    EXPECT_GT(Wiggle(0.5f), 5.0f) << "a waiting packet wiggles";
    EXPECT_TRUE(red->isCanOpen);
    EXPECT_TRUE(Shown("img1"));
    EXPECT_FALSE(Shown("txt"));
    EXPECT_FALSE(Shown("img2"));
    Sprite().SetRedPacketButtonAnimate(false);
    EXPECT_FALSE(red->anim.Get()->GetBool("isPlay"));
    // Lets the animation come to rest and ignores the result; without this run the exact
    // comparison with 0 below would still see the end of the wiggle.
    Wiggle(0.1f);
    EXPECT_EQ(Wiggle(1.0f), 0.0f) << "the balance stands still";
    EXPECT_FALSE(red->isCanOpen);
    EXPECT_FALSE(Shown("img1"));
    EXPECT_TRUE(Shown("txt"));
    EXPECT_TRUE(Shown("img2"));

    Sprite().OnRedPacketRefreshAmount("10.88元");
    EXPECT_EQ(red->txt.Get()->GetText(), "10.88元");

    // Calls the tap's listeners directly, without input events. The answer is False because red
    // packets do not work in this fixture.
    red->btn.Get()->onClick.Invoke();
    EXPECT_TRUE(log.Contains("Android OnRedPacketClick called."));
    EXPECT_TRUE(log.Contains("Android OnRedPacketClick RES = False"));

    engine->Destroy(root);
    // The step lets the destruction take effect; the handle must then read null and not point at
    // the dead button.
    engine->Step(1.0f / 60.0f);
    EXPECT_EQ(Sprite().redPacketButton.Get(), nullptr) << "the trigger forgets a destroyed button";
}

}  // namespace

namespace {

// Red packets working: the backend client on and the offer's template in the resource folder (an empty stand-in:
// these cases never open it).
class Working : public Trigger {
protected:
    void SetUp() override {
        Trigger::SetUp();
        previousRoot = engine::Resources::Root();
        std::filesystem::create_directories(resources.Path() / "View/RedPackage");
        // Whether red packets work depends on this template being found as well as on the client,
        // so it is in place before the root is switched and the client started.
        testsupport::WriteFileText(resources.Path() / "View/RedPackage/RedPackageView1.json", "{}");
        engine::Resources::SetRoot(resources.Path());
        BlockManager::inst().Init(true);
        GameData::SetHasFreeRedPack(true);
        // Tips go into the vector instead of onto a screen. The shower captures this fixture, so
        // TearDown uninstalls it first.
        PlayerTips::InstallShower([this](const std::string& text, float) { tips.push_back(text); });
    }
    void TearDown() override {
        PlayerTips::InstallShower({});
        engine::Resources::SetRoot(previousRoot);
        engine::Resources::ClearCache();
        Trigger::TearDown();
    }
    testsupport::TempDir resources;
    std::filesystem::path previousRoot;
    std::vector<std::string> tips;
};

TEST_F(Working, BeforeTheLoginATapSaysSoAndAMergeIsDropped) {
    // Working does not mean logged in: this holds although the login is still missing. The second
    // argument below marks a merge, and it decides whether the player is told.
    ASSERT_TRUE(Sprite().IsRedPacketWorking());
    EXPECT_FALSE(Sprite().TryShowRedPacket(true, true, "ClickSpot"));
    EXPECT_TRUE(tips.empty()) << "a merge is dropped silently";
    EXPECT_FALSE(Sprite().TryShowRedPacket(true, false, "ClickRedBtn"));
    EXPECT_EQ(tips, std::vector<std::string>{"账号初始化中，请稍后"});
    EXPECT_TRUE(states.empty());
}

TEST_F(Working, AMergeWhileAPacketWaitsOnlyFliesInWithoutPausing) {
    BlockManager::inst().isLogin = true;
    BlockManager::inst().UserData().hasUnopenReward = true;
    // Play has to be started, or a pause would only be logged and the empty states below would
    // prove nothing.
    Sprite().OnStageStart();
    // False means that no offer was opened; the fly-in is pushed all the same.
    EXPECT_FALSE(Sprite().TryShowRedPacket(true, true, "ClickSpot"));
    EXPECT_TRUE(states.empty()) << "play goes on";
    ASSERT_EQ(UI::ContextManager::Instance().GetCount(), 1);
    EXPECT_TRUE(std::dynamic_pointer_cast<RedPackageFlyContext>(UI::ContextManager::Instance().PeekOrNull()))
        << "the fly-in, no offer dialog";
    EXPECT_TRUE(log.Contains("Can't call tryShowRedPacket!"));
}

TEST_F(Working, AMergeWhileARedPacketDialogIsOnTopOpensNothing) {
    BlockManager::inst().isLogin = true;
    UI::ContextManager::PushContext(std::make_shared<RedPackageContext3>(), true);
    ASSERT_EQ(UI::ContextManager::Instance().GetCount(), 1);
    // Drops the lines logged so far, so the check below sees only what the trigger message causes.
    log.Clear();
    UI::Message::Send(UI::MsgType::ON_TRIGGER_RED);
    EXPECT_FALSE(log.Contains("Android OnClickItem!"));
    EXPECT_EQ(UI::ContextManager::Instance().GetCount(), 1);
}

}  // namespace

namespace {

TEST_F(Working, AFailedLoginStopsTheListeningInsteadOfAskingAgain) {
    corvan::NumberConfig::Init(R"({"isInited":true})");  // loaded: the login is asked for directly
    Sprite().OnRedPacketResumeUi(nullptr);
    const int inits = Sprite().InitCount();
    // Pins the starting number, so that the 1 at the end shows that exactly one listener has let
    // go.
    ASSERT_EQ(UI::Message::ListenerCount(ThirdInnerSdk::OPERATION::START_USER_ACCOUNT), 2u) << "account and trigger";
    // The null payload is the failed login. An immediate retry would show as a higher InitCount.
    UI::Message::Send(ThirdInnerSdk::OPERATION::START_USER_ACCOUNT, nullptr);
    EXPECT_EQ(Sprite().InitCount(), inits) << "no second login at once";
    EXPECT_EQ(UI::Message::ListenerCount(ThirdInnerSdk::OPERATION::START_USER_ACCOUNT), 1u);
}

}  // namespace
