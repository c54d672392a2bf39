// The home screen as the player uses it: the best score in its sentence on every visit, one game per start
// however often start is tapped while the interstitial is up, the settings and help dialogs behind their
// interstitials, the red-packet and battle buttons hidden offline, and BACK_HOME only for a returning player.

#include "HomeScreenFixture.h"

#include "../core/BusRecorder.h"

#include "game/GameContexts.h"
#include "game/HomeView.h"

#include "backend/protocol/Operation.h"
#include "engine/ui/Text.h"
#include "redpacket/SpriteManager.h"
#include "backend/BlockManager.h"
#include "battle/BattleContexts.h"
#include "bus/Message.h"
#include "bus/MsgType.h"

#include <any>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

using UI::UIType;

constexpr const char* kStart = "Center/StartPulse/startBtn";

class HomeScreenTest : public homescreentest::ScreenTest {
protected:
    void OpenHome(bool needStartIntAd) {
        UI::ContextManager::PushContext(std::make_shared<HomeContext>(needStartIntAd), true);
        Frames(2);
        ASSERT_NE(View(UIType::HomeView), nullptr);
    }
    std::string BestScoreText() {
        engine::Node* node = Node(UIType::HomeView, "Center/Best/bestScoreTxt");
        return node ? node->GetComponent<engine::Text>()->GetText() : std::string();
    }
    std::vector<std::string> ads_;
};

TEST_F(HomeScreenTest, ShowsTheBestScoreInItsSentenceOnEveryVisit) {
    GameData::SetBestScore(120);
    OpenHome(false);
    EXPECT_EQ(BestScoreText(), "最高分：120");
    // A game later the best has grown; the next visit shows it.
    Stack().Pop(UIType::HomeView, true);
    GameData::SetBestScore(4096);
    OpenHome(false);
    EXPECT_EQ(BestScoreText(), "最高分：4096");
    // The sentence follows the language and keeps the number.
    LangProxy::Instance().ChangeLanguage("ENGLISH");
    EXPECT_EQ(BestScoreText(), "Best: 4096");
}

// One case per program state: a started game's scene switch must not reach the next case.
struct StartCase {
    const char* name;
    bool needStartIntAd;
    std::vector<std::string> ads;
};
void PrintTo(const StartCase& c, std::ostream* out) { *out << c.name; }
class HomeStartTest : public HomeScreenTest, public testing::WithParamInterface<StartCase> {};

TEST_P(HomeStartTest, OneGamePerStartEvenWhenTappedAgainDuringTheInterstitial) {
    const StartCase& c = GetParam();
    uitest::InterstitialStandIn ad(Engine(), &ads_, 20);
    OpenHome(c.needStartIntAd);
    Tap(UIType::HomeView, kStart);
    if (c.needStartIntAd) {
        EXPECT_TRUE(ad.Showing());
        EXPECT_TRUE(GameStarts().empty()) << "the game waits for the ad";
        EXPECT_FALSE(Node(UIType::HomeView, kStart)->GetComponent<engine::Button>()->IsInteractable());
        Tap(UIType::HomeView, kStart);  // the impatient second tap
    }
    Frames(30);
    EXPECT_EQ(ads_, c.ads);
    EXPECT_EQ(GameStarts(), std::vector<std::string>{"HomeView"});
    EXPECT_FALSE(OnStack(UIType::HomeView));
    EXPECT_FALSE(View(UIType::HomeView)->ActiveSelf());
}

INSTANTIATE_TEST_SUITE_P(Visits, HomeStartTest,
                         testing::Values(StartCase{"FirstStartAfterLaunch", true, {"ad shown HomeView", "ad closed"}},
                                         StartCase{"BackFromAGame", false, {}}),
                         [](const testing::TestParamInfo<StartCase>& info) { return std::string(info.param.name); });

TEST_F(HomeScreenTest, EveryVisitGivesTheStartButtonBack) {
    OpenHome(false);
    HomeView* home = View(UIType::HomeView)->GetComponent<HomeView>();
    engine::Button* start = Node(UIType::HomeView, kStart)->GetComponent<engine::Button>();
    home->startBtn->SetInteractable(false);  // as a start left it
    Stack().Pop(UIType::HomeView, true);
    OpenHome(false);
    EXPECT_TRUE(start->IsInteractable());
}

TEST_F(HomeScreenTest, SettingsAndHelpOpenBehindTheirInterstitials) {
    struct Case {
        const char* button;
        const char* ad;
        const UIType& dialog;
    };
    for (const Case& c : {Case{"Top/settingBtn", "ad shown HOME_SETTING", UIType::SettingView},
                          Case{"Top/helpBtn", "ad shown HOME_HELP", UIType::HelpView}}) {
        ads_.clear();
        uitest::InterstitialStandIn ad(Engine(), &ads_, 5);
        OpenHome(false);
        Tap(UIType::HomeView, c.button);
        EXPECT_EQ(ads_, std::vector<std::string>{c.ad});
        EXPECT_FALSE(OnStack(c.dialog)) << c.button << ": the dialog waits for the ad";
        Frames(10);
        EXPECT_TRUE(OnStack(c.dialog)) << c.button;
        EXPECT_TRUE(OnStack(UIType::HomeView)) << c.button << ": home stays beneath";
        Stack().Pop(c.dialog, true);
        Frames(30);
    }
    EXPECT_TRUE(GameStarts().empty());
}

TEST_F(HomeScreenTest, OfflineTheRedPacketAndBattleButtonsStayHidden) {
    OpenHome(false);
    EXPECT_FALSE(Visible(UIType::HomeView, "btnRedPackage"));
    EXPECT_EQ(Node(UIType::HomeView, "btnBattle")->Transform().localScale.x, 0.0f) << "there, but shrunk away";
    EXPECT_EQ(SpriteManager::GetSingleton()->InitCount(), 1) << "the red-packet trigger is started instead";
    // The account's answer changes nothing offline, and the screen stops listening for it.
    UI::Message::Send(ThirdInnerSdk::OPERATION::START_USER_ACCOUNT, std::any{});
    EXPECT_FALSE(Visible(UIType::HomeView, "btnRedPackage"));
    EXPECT_EQ(UI::Message::ListenerCount(ThirdInnerSdk::OPERATION::START_USER_ACCOUNT), 0u);
    // Visits before the answer listen once, not once per visit.
    Stack().Pop(UIType::HomeView, true);
    OpenHome(false);
    Stack().Pop(UIType::HomeView, true);
    OpenHome(false);
    EXPECT_EQ(UI::Message::ListenerCount(ThirdInnerSdk::OPERATION::START_USER_ACCOUNT), 1u);
}

TEST_F(HomeScreenTest, TheBattleButtonShowsWithRedPacketsAfterTheTutorialAndOpensOnceLoggedIn) {
    struct Case {
        bool backend;
        bool tutorialDone;
        float scale;
    } cases[] = {{false, true, 0.0f}, {true, false, 0.0f}, {true, true, 1.0f}};
    OpenHome(false);
    for (const Case& c : cases) {
        BlockManager::inst().isEnable = c.backend;
        GameData::SetHasFinishTutorial(c.tutorialDone);
        Frames(1);
        EXPECT_EQ(Node(UIType::HomeView, "btnBattle")->Transform().localScale.x, c.scale)
            << "backend " << c.backend << ", tutorial done " << c.tutorialDone;
    }
    BlockManager::inst().isLogin = false;
    Tap(UIType::HomeView, "btnBattle");
    EXPECT_EQ(Stack().GetUIType(UIType::BattleMainView), nullptr) << "nothing opens before the login";
    BlockManager::inst().isLogin = true;
    Tap(UIType::HomeView, "btnBattle");
    auto main = std::dynamic_pointer_cast<BattleMainContext>(Stack().GetUIType(UIType::BattleMainView));
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->page, 0) << "the opponents page";
    BlockManager::inst().isEnable = false;
}

// BACK_HOME ("LaunchHome") tells the rest of the game that a returning player left home for a game.
class HomeBackHomeTest : public HomeScreenTest, public testing::WithParamInterface<std::pair<int, bool>> {};

TEST_P(HomeBackHomeTest, OnlyAfterTheSecondLaunch) {
    const auto [launches, sent] = GetParam();
    GameData::Prefs().startAppCnt = launches;
    puzzletest::BusRecorder backHome(UI::MsgType::BACK_HOME);
    OpenHome(false);
    Tap(UIType::HomeView, kStart);
    ASSERT_EQ(backHome.Count(), sent ? 1u : 0u) << launches << " launches";
    if (sent) {
        EXPECT_EQ(std::any_cast<std::string>(backHome.Payloads()[0]), "LaunchHome");
    }
}

INSTANTIATE_TEST_SUITE_P(Launches, HomeBackHomeTest,
                         testing::Values(std::pair{1, false}, std::pair{2, false}, std::pair{3, true},
                                         std::pair{40, true}));

}  // namespace
