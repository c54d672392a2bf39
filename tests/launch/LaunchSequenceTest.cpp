// The launch sequence on a headless engine, with scenes and views of the test's own: the steps' progress in
// order, the hand-over for a new player (the guide over the launch scene) and for a returning one (home through
// the run-state manager), a configuration load that never ends, the load time; the launch view's count-up; and
// the scene manager's switch behind the loading cover.

#include "LaunchHost.h"

#include "battle/BattleManager.h"
#include "config/GameData.h"
#include "config/SaveFileStore.h"
#include "game/GameContexts.h"
#include "launch/GameLaunch.h"
#include "launch/LaunchView.h"
#include "lang/LangProxy.h"
#include "LaunchTestSupport.h"
#include "ui/SceneMgr.h"
#include "redpacket/SpriteManager.h"
#include "ui/ContextManager.h"
#include "ui/UIManager.h"
#include "ui/UIType.h"

#include "engine/core/Engine.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Text.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace launch_test {
namespace {

constexpr const char* kUiRoot = R"({"name": "UIRoot", "children": [
    {"name": "UICamera", "tag": "uiCamera", "components": [{"type": "Camera", "cullingMask": ["ForwardUI"]}]},
    {"name": "CanvasRoot"}]})";

// A stand-in view for an entry: any BaseView that shows itself on entry serves.
std::string StandInView(const std::string& name) {
    return R"({"name": ")" + name + R"(", "components": [{"type": "SceneLoadingView"}]})";
}

class LaunchSequence : public LaunchHostTest {
protected:
    void SetUp() override {
        LaunchHostTest::SetUp();
        WriteResource("Scene/GameLauncher.json", std::string(R"({"name": "GameLauncher", "children": [)") + kUiRoot +
                                                     R"(,
            {"name": "LaunchView",
             "components": [{"type": "LaunchView", "contextTxt": "LaunchView/Status", "progressTxt": "LaunchView/Percent"}],
             "children": [{"name": "Status", "components": [{"type": "Text"}]},
                          {"name": "Percent", "components": [{"type": "Text"}]}]},
            {"name": "GameLaunch", "components": [{"type": "GameLaunch"}]}]})");
        WriteResource("Scene/Home.json", R"({"name": "Home", "children": [{"name": "HomeThings"}]})");
        WriteResource("View/SceneLoadingView.json", StandInView("SceneLoadingView"));
        WriteResource("View/LaunchGuideView.json", StandInView("LaunchGuideView"));
        WriteResource("View/HomeView.json", StandInView("HomeView"));
    }

    // Opens the launch scene and steps until the load-finished event, recording the percentage shown each
    // frame while the launch view lives.
    void RunLaunch(double gameSeconds = 6) {
        ASSERT_TRUE(engine::SceneManager::Of(Engine()).LoadScene("GameLauncher"));
        while (Engine().Time() < gameSeconds && !HasEvent("APP_LOAD_FINISH")) {
            host->Step();
            if (const LaunchView* view = LaunchView::view.Get())
                if (const engine::Text* percent = view->progressTxt.Get())
                    if (shown.empty() || shown.back() != percent->GetText()) shown.push_back(percent->GetText());
        }
    }

    // The steps' labels and values, from the log, in order.
    std::vector<std::string> Steps() const {
        std::vector<std::string> steps;
        for (const engine::LogLine& line : log.Lines())
            if (line.text.rfind("Launch: ", 0) == 0) steps.push_back(line.text.substr(8));
        return steps;
    }

    std::vector<std::string> shown;
};

TEST_F(LaunchSequence, FirstLaunchRunsEveryStepInOrderAndOpensTheGuideOverTheLaunchScene) {
    RunLaunch();

    EXPECT_EQ(Steps(), (std::vector<std::string>{"游戏初始化 5%", "游戏SDK 7%", "获取远程配置 8%", "初始化本地存档 10%",
                                                 "初始化框架模块 60%", "初始化完成,等待进入游戏 100%"}));
    // The count rose to the full bar without ever going back.
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), "100%");
    std::vector<int> values;
    for (const std::string& text : shown) values.push_back(std::stoi(text));
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));

    // The launch view is gone; the guide runs on top of the launch scene, which stays.
    EXPECT_FALSE(LaunchView::view.Get());
    EXPECT_EQ(Engine().Find("LaunchView"), nullptr);
    EXPECT_EQ(engine::SceneManager::Of(Engine()).ActiveSceneName(), "GameLauncher");
    EXPECT_EQ(UI::ContextManager::Instance().EntryNames(), (std::vector<std::string>{"LaunchGuideView"}));
    EXPECT_NE(dynamic_cast<LaunchGuideContext*>(UI::ContextManager::Instance().PeekOrNull().get()), nullptr);
    EXPECT_EQ(BattleManager::GetSingleton()->StartHeartCount(), 1);
    // Without a backend the remote configuration failed at once, leaving the defaults: backend client on, and
    // the login asked for.
    EXPECT_TRUE(HasEvent("REMOTE_CONFIG_ERROR"));
    EXPECT_TRUE(BlockManager::inst().isEnable);
    EXPECT_EQ(SpriteManager::GetSingleton()->InitCount(), 1);
    // Everything the later steps made is there.
    EXPECT_TRUE(GameData::Instance().hasInit());
    EXPECT_TRUE(SaveFileStore::Instance().IsInitialised());
    EXPECT_NE(SceneMgr::Instance(), nullptr);
    EXPECT_EQ(Engine().TargetFrameRate(), GameLaunch::kTargetFrameRate);
}

TEST_F(LaunchSequence, LoadTimeCountsFromTheFirstStepAndIncludesTheHandOverPause) {
    RunLaunch();
    const std::vector<SentEvent> events = Events();
    const SentEvent* finish = EventNamed(events, "APP_LOAD_FINISH");
    ASSERT_NE(finish, nullptr);
    ASSERT_EQ(finish->params.count("loadTime"), 1u);
    const double loadTime = std::stod(finish->params.at("loadTime"));
    // 1.5 s of pause plus a handful of 1/60 s frames for the steps before and after it.
    EXPECT_GE(loadTime, GameLaunch::kHandOverPauseSeconds);
    EXPECT_LT(loadTime, GameLaunch::kHandOverPauseSeconds + 0.5);
    EXPECT_EQ(events.back().name, "APP_LOAD_FINISH");
}

TEST_F(LaunchSequence, ReturningPlayerGoesHomeThroughTheRunStateManager) {
    // A record from an earlier run with the tutorial done.
    SaveFileStore::Instance().Init();
    GameData::Instance().Init();
    GameData::SetHasFinishTutorial(true);
    GameData::Instance().SaveData(true);
    ResetAllSingletonsForTests();
    SaveFileStore::Instance().Init();

    RunLaunch();
    ASSERT_TRUE(StepUntil([&] { return engine::SceneManager::Of(Engine()).ActiveSceneName() == "Home"; }, 5));
    host->RunFrames(3);

    EXPECT_TRUE(GameData::HasFinishTutorial());
    EXPECT_EQ(UI::ContextManager::Instance().EntryNames(), (std::vector<std::string>{"HomeView"}));
    EXPECT_NE(Engine().Find("HomeThings"), nullptr);
    EXPECT_EQ(Engine().Find("GameLaunch"), nullptr);
    EXPECT_FALSE(LaunchView::view.Get());
    // LaunchToHome starts the heartbeat once the home screen is open; the launch adds no second start.
    EXPECT_EQ(BattleManager::GetSingleton()->StartHeartCount(), 1);
}

TEST_F(LaunchSequence, ConfigurationLoadThatNeverCompletesHoldsTheLaunchAtFivePercent) {
    // A configuration loader that cannot run its load: its completion never comes.
    corvan::CorvanConfig::GetSingleton()->GetNode().SetActive(false);

    RunLaunch(4);

    EXPECT_EQ(Steps(), (std::vector<std::string>{"游戏初始化 5%"}));
    ASSERT_TRUE(LaunchView::view.Get());
    EXPECT_EQ(LaunchView::view.Get()->progressTxt.Get()->GetText(), "5%");
    EXPECT_EQ(LaunchView::view.Get()->contextTxt.Get()->GetText(), "")
        << "no language table yet: the line waits rather than show its Chinese key to every player";
    EXPECT_FALSE(HasEvent("REMOTE_CONFIG_SEND"));
    EXPECT_EQ(UI::ContextManager::Instance().GetCount(), 0);
}

// ---- The launch view on its own ----

class LaunchViewCountUp : public LaunchHostTest {
protected:
    void SetUp() override {
        LaunchHostTest::SetUp();
        engine::Node* root = Engine().CreateNode("LaunchView");
        view = root->AddComponent<LaunchView>();
        view->progressTxt = engine::HandleOf(root->CreateChild("Percent")->AddComponent<engine::Text>());
        view->contextTxt = engine::HandleOf(root->CreateChild("Status")->AddComponent<engine::Text>());
    }
    std::string Shown() const { return view->progressTxt.Get()->GetText(); }
    int ShownValue() const { return std::stoi(Shown()); }

    LaunchView* view = nullptr;
};

TEST_F(LaunchViewCountUp, CountsUpOverOneSecondAndShowsTheLoadingLine) {
    ASSERT_EQ(LaunchView::view.Get(), view);
    LaunchView::SetProgress("游戏初始化", 20);
    EXPECT_EQ(view->contextTxt.Get()->GetText(), "") << "before the language table is read";
    ASSERT_TRUE(LangProxy::Instance().LoadText(launch_test::Packed(launch_test::kTable)));
    LaunchView::SetProgress("游戏初始化", 40);
    EXPECT_EQ(view->contextTxt.Get()->GetText(), "加载中 ...") << "the table's text (its key where it has none)";
    host->RunFor(0.5);
    EXPECT_GT(ShownValue(), 0);
    EXPECT_LT(ShownValue(), 40);
    host->RunFor(0.55);
    EXPECT_EQ(Shown(), "40%");
    EXPECT_EQ(view->curProgress, 40);
    EXPECT_FALSE(view->tween.IsActive());

    // The same value again: nothing to count.
    LaunchView::SetProgress("x", 40);
    host->Step();
    EXPECT_EQ(Shown(), "40%");
    EXPECT_FALSE(view->tween.IsActive());
}

TEST_F(LaunchViewCountUp, AStepWithinTheSecondCarriesOnFromTheValueReachedAndNeverCountsBack) {
    LaunchView::SetProgress("a", 50);
    host->RunFor(0.4);
    const int reached = ShownValue();
    ASSERT_GT(reached, 0);
    ASSERT_LT(reached, 50);

    LaunchView::SetProgress("b", 60);
    std::vector<int> values{reached};
    for (int frame = 0; frame < 70; ++frame) {
        host->Step();
        values.push_back(ShownValue());
    }
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end())) << "the count went backwards";
    EXPECT_EQ(values.back(), 60);
    // The second count-up took its own full second from where the first stood.
    EXPECT_LT(values[50], 60);
}

TEST_F(LaunchViewCountUp, DeactivatingDestroysTheViewAndLaterUpdatesDoNothing) {
    LaunchView::SetActive(true);
    EXPECT_EQ(LaunchView::view.Get(), view);
    LaunchView::SetProgress("a", 30);
    LaunchView::SetActive(false);
    EXPECT_FALSE(LaunchView::view.Get());
    host->Step();
    EXPECT_EQ(Engine().Find("LaunchView"), nullptr);
    LaunchView::SetProgress("b", 80);  // no view: nothing happens
    host->RunFor(1.2);
    LaunchView::SetActive(false);
}

// ---- The scene switch ----

class SceneSwitch : public LaunchHostTest {
protected:
    void SetUp() override {
        LaunchHostTest::SetUp();
        WriteResource("Scene/Start.json", std::string(R"({"name": "Start", "children": [)") + kUiRoot + "]}");
        WriteResource("Scene/Home.json", R"({"name": "Home", "children": [{"name": "HomeThings"}]})");
        WriteResource("View/SceneLoadingView.json", StandInView("SceneLoadingView"));
        ASSERT_TRUE(engine::SceneManager::Of(Engine()).LoadScene("Start"));
        host->Step();
        UI::UIManager::Instance();
    }
    static int LoadingOnStack() {
        const std::vector<std::string> names = UI::ContextManager::Instance().EntryNames();
        return static_cast<int>(std::count(names.begin(), names.end(), std::string("SceneLoadingView")));
    }
};

TEST_F(SceneSwitch, TheLoadingCoverIsPushedOnceAndPoppedAfterTheNewSceneIsActiveAndBeforeTheCallback) {
    struct AtCallback {
        bool ran = false;
        std::string scene;
        int loading = -1;
    } atCallback;
    // A delay is accepted and not applied: the switch still happens within a few frames.
    SceneMgr::Instance()->LoadSceneAsync("Home", true, [&] {
        atCallback.ran = true;
        atCallback.scene = engine::SceneManager::Of(Engine()).ActiveSceneName();
        atCallback.loading = LoadingOnStack();
    }, 5.0f);
    EXPECT_EQ(LoadingOnStack(), 1);

    int most = 1;
    bool coverSeen = true;
    for (int frame = 0; frame < 30 && !atCallback.ran; ++frame) {
        host->Step();
        most = std::max(most, LoadingOnStack());
        if (coverSeen && LoadingOnStack() == 0) {
            coverSeen = false;
            EXPECT_EQ(engine::SceneManager::Of(Engine()).ActiveSceneName(), "Home") << "the cover went before the scene";
        }
    }
    ASSERT_TRUE(atCallback.ran) << "the switch waited for its delay";
    EXPECT_LT(Engine().Time(), 1.0);
    EXPECT_EQ(most, 1);
    EXPECT_EQ(atCallback.scene, "Home");
    EXPECT_EQ(atCallback.loading, 0);
    EXPECT_NE(Engine().Find("HomeThings"), nullptr);
    EXPECT_EQ(SceneMgr::Instance()->CurrentSceneName(), "Home");
}

}  // namespace
}  // namespace launch_test
