#include "game/GlobalGameManager.h"

#include "game/GameContexts.h"
#include "game/GameDialogContexts.h"

#include "ads/AdTool.h"
#include "ads/JavaBridge.h"
#include "analytics/AnalyticsTool.h"
#include "analytics/ThirdSDK.h"
#include "backend/BlockManager.h"
#include "backend/NumberHelper.h"
#include "battle/BattleBaseContext.h"
#include "battle/BattleManager.h"
#include "config/GameData.h"
#include "config/ItemType.h"
#include "config/NumberConfig.h"
#include "config/SystemPrefs.h"
#include "config/LocalGlobalSetting.h"
#include "ui/SceneMgr.h"
#include "redpacket/SpriteManager.h"
#include "ui/ContextManager.h"
#include "ui/TipContext.h"
#include "ui/DialogContext.h"
#include "bus/Message.h"
#include "bus/MsgType.h"
#include "ui/UIType.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"

#include <memory>
#include <utility>

namespace {

void RequestDefaultAds(const std::string& source) { AdTool::inst().RequestDefault(source); }

// Every context but the scene-loading view goes, so the next scene starts from an empty stack.
void PopAllButLoading() { UI::ContextManager::Instance().PopAll({&UI::UIType::SceneLoadingView}); }

}  // namespace

// ---- score ----

// ---- transitions ----

void GlobalGameManager::StartGame(const std::string& source, float delay) {
    AnalyticsTool::inst().EventBuild("GameStart", {"source", source});
    RequestDefaultAds(source);
    PopAllButLoading();
    LoadScene(LocalGlobalSetting::SCENE_MAIN, delay,
              [] { UI::ContextManager::PushContext(std::make_shared<GameContext>(), true); });
}

void GlobalGameManager::RestartGame(const std::string& source, float) {
    AnalyticsTool::inst().EventBuild("GameRestart", {"source", source});
    UI::Message::Send(UI::MsgType::GAME_RESTART);
}

void GlobalGameManager::GameOver(const std::string& source) {
    state = GameRunState::LOSE;
    // The game's best score is set by now: on disk at once, so a crash on the game-over screen keeps it.
    GameData::Instance().SaveData(true);
    AnalyticsTool::inst().EventBuild("GameFinish", {"source", source});
    RequestDefaultAds(source);
    UI::ContextManager::PushContext(std::make_shared<GameOverContext>(score, GameData::BestScore(), newScoreRecord),
                                    true);
}

void GlobalGameManager::OutOfMoves(const std::string& source) {
    // An offer whose video cannot play would only hold the game-over dialog back for its countdown.
    if (!AdTool::inst().IsRewardAvaiable(false)) {
        GameOver(source);
        return;
    }
    UI::ContextManager::PushContext(std::make_shared<ResurrectionContext>(heart()), true);
}

void GlobalGameManager::ResurrectionGame() {
    AnalyticsTool::inst().EventBuild("GameResurrection");
    RequestDefaultAds("ReviveGame");
    GameData::ChangeItemCnt(ItemType::Heart, -1);
    UI::Message::Send(UI::MsgType::GAME_REVIVAL);
    state = GameRunState::PLAYING;
}

void GlobalGameManager::ToHome(const std::string& source, float delay) {
    RequestDefaultAds(source);
    PopAllButLoading();
    UI::Message::Send(UI::MsgType::GAME_PLAY_STATE, UI::MsgSubType::GAME_STOP);
    LoadScene(LocalGlobalSetting::SCENE_HOME, delay,
              [] { UI::ContextManager::PushContext(std::make_shared<HomeContext>(false), true); });
}

void GlobalGameManager::LaunchToHome() {
    PopAllButLoading();
    LoadScene(LocalGlobalSetting::SCENE_HOME, 0.0f, [] {
        const bool needStartIntAd = GameData::Prefs().startAppCnt == LocalGlobalSetting::INT_AD_APP_START_CNT;
        UI::ContextManager::PushContext(std::make_shared<HomeContext>(needStartIntAd), true);
        if (BattleManager* battles = BattleManager::GetSingleton()) battles->StartHeart();
    });
}

void GlobalGameManager::LoadScene(const char* scene, float delay, std::function<void()> loaded) {
    SceneMgr* scenes = SceneMgr::Instance();
    if (!scenes) return;  // no engine, or the game is quitting
    scenes->LoadSceneAsync(scene, true, std::move(loaded), delay);
}

// ---- back key ----

void GlobalGameManager::onAwake() { Initialize(); }

void GlobalGameManager::InstallGameFlow() {
    UI::GameFlow::Install([]() -> UI::GameFlow* { return Instance(); });
}

void GlobalGameManager::Update() {
    if (engine::Input::Of(GetEngine()).BackKeyDown()) OnBackKey();
}

void GlobalGameManager::OnBackKey() {
    // A full-screen ad above the game has the key first, as it would on a phone.
    if (const auto bridge = JavaBridge::Current(); bridge && bridge->TakeBackKey()) return;
    UI::ContextManager& contexts = UI::ContextManager::Instance();
    // A toast never takes the back key: it goes to what the toast shows over.
    const UI::ContextManager::ContextPtr top = contexts.PeekOrNull<UI::TipContext>();
    engine::Log::Info("targetUI :" + (top ? top->ViewType.ToString() : std::string()));
    if (top && dynamic_cast<const BattleBaseContext*>(top.get())) {
        contexts.Pop(top->ViewType, true);
        return;
    }
    // The views answer first, top-most first: a dialog closes (or keeps the key from the screens below it), the
    // game screen asks whether to go home. Only then do the rules of the scene act, so one press acts once.
    if (UI::ContextManager::OfferBackKey()) return;
    const SceneMgr* scenes = SceneMgr::Instance();
    if (scenes && scenes->CurrentSceneName() == LocalGlobalSetting::SCENE_MAIN) return;  // the game screen's own

    auto dialog = std::make_shared<UI::DialogContext>(
        "退出游戏", "确定退出游戏吗？",
        [] {
            if (engine::Engine* engine = engine::Engine::Current()) engine->BeginQuit();
        },
        nullptr, false, &UI::UIType::ExitAffirmView);
    dialog->okText = "退出游戏";
    dialog->centerText = "继续游戏";
    UI::ContextManager::PushContext(dialog, true);
}

// ---- background, foreground, quit ----

void GlobalGameManager::OnPause(bool pause) {
    AdTool& ads = AdTool::inst();
    if (pause) {
        UI::Message::Send(UI::MsgType::GAME_PLAY_STATE, UI::MsgSubType::GAME_PAUSE);
        GameData::Instance().SaveData(true);
        SystemPrefs::Instance().Flush();  // the desktop's stand-in for the platform saving its preferences
        ThirdSDK::inst().OnPause();
        if (ads.IsShowing()) {
            isStandardPause = false;
        } else {
            isStandardPause = true;
            pauseStartTime = DateTime::UtcNow();
        }
        return;
    }

    UI::Message::Send(UI::MsgType::GAME_PLAY_STATE, UI::MsgSubType::GAME_RESUME);
    ThirdSDK::inst().OnResume();
    if (!BlockManager::inst().isLogin) {
        if (corvan::NumberConfig::Instance()->isInited) {
            if (SpriteManager* red = SpriteManager::GetSingleton()) red->Init();
        } else {
            StartRoutine(ThirdInnerSdk::NumberHelper::RequestRemoteConfig([] {}));
        }
    }
    if (isCloseH5) {
        isCloseH5 = false;
        return;
    }
    if (!isStandardPause || ads.IsShowing()) return;
    ads.RequestIntDefault("AppResume");
    const double away =
        static_cast<double>(DateTime::UtcNow().ticks - pauseStartTime.ticks) / static_cast<double>(DateTime::TicksPerSecond);
    if (away >= corvan::NumberConfig::Instance()->APP_RESUME_TIME_AD)
        ads.ShowIntAd(corvan::AdConfig::IntType::CDT123, "AppResume", {});
}

void GlobalGameManager::OnApplicationQuit() {
    GameData::Instance().SaveData(true);
    SystemPrefs::Instance().Flush();  // switches set without a flush ("Sfx", "KEY_SHAKE_SWITCH", ...) are kept
}
