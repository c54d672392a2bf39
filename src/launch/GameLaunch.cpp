#include "launch/GameLaunch.h"

#include "lang/LangProxy.h"
#include "launch/LaunchView.h"
#include "config/LocalGlobalSetting.h"
#include "ui/SceneMgr.h"

#include "ads/AdTool.h"
#include "analytics/AnalyticsTool.h"
#include "analytics/ThirdSDK.h"
#include "backend/BlockManager.h"
#include "backend/NumberHelper.h"
#include "battle/BattleManager.h"
#include "config/CorvanConfig.h"
#include "config/GameData.h"
#include "config/SaveFileStore.h"
#include "config/SystemPrefs.h"
#include "game/GameContexts.h"
#include "game/GlobalGameManager.h"
#include "media/AudioManager.h"
#include "redpacket/SpriteManager.h"
#include "ui/ContextManager.h"
#include "ui/NativeAdSlot.h"
#include "ui/NoticeTip.h"
#include "bus/EventManager.h"
#include "bus/HUIEventManager.h"
#include "ui/UIManager.h"
#include "util/GameUtil.h"

#include "engine/core/Engine.h"
#include "engine/core/Handle.h"
#include "engine/core/Log.h"
#include "engine/core/Routine.h"

#include <memory>

void GameLaunch::Start() { StartRoutine(Launch(this)); }

void GameLaunch::SetProgress(const std::string& context, int progress) { LaunchView::SetProgress(context, progress); }

engine::Routine GameLaunch::Launch(GameLaunch* self) {
    engine::Engine& engine = self->GetEngine();

    // 0. The desktop has one pointer, so there is no multi-touch to switch off.
    engine.SetTargetFrameRate(kTargetFrameRate);
    self->loadStartTime = static_cast<float>(engine.UnscaledTime());
    co_await LocalGlobalSetting::Wait1FPS;

    // 1. Configuration, then the language table; both report completion even when their file is missing.
    self->SetProgress("游戏初始化", 5);
    self->isCompleted = false;
    {
        const engine::Handle<GameLaunch> launch = engine::HandleOf(self);
        auto loadLanguage = [launch] {
            LangProxy::Instance().Init([launch] {
                if (GameLaunch* live = launch.Get()) live->isCompleted = true;
            });
        };
        if (corvan::CorvanConfig* config = corvan::CorvanConfig::GetSingleton())
            config->Init(loadLanguage);
        else
            loadLanguage();
    }
    co_await engine::Until([self] { return self->isCompleted; });

    // 2. Analytics, then advertising; finishing the first tutorial unlocks the ads.
    self->SetProgress("游戏SDK", 7);
    ThirdSDK::inst().Init();
    AdTool::inst().Init();
    GameData::SetUnlockAdAction([] { AdTool::inst().UnlockAd(); });
    UI::UGUINativeAdRoot::InstallProvider();
    co_await LocalGlobalSetting::Wait1FPS;

    // 3. The remote configuration, which also switches the backend client and starts the login.
    AdTool::inst().RequestDefault("GameLaunch");
    self->SetProgress("获取远程配置", 8);
    ThirdInnerSdk::NumberHelper::SetTriggerInit([] { SpriteManager::GetSingleton()->Init(); });
    BlockManager::SetBattleInit([] {
        if (BattleManager* battles = BattleManager::GetSingleton()) battles->Init();
    });
    UI::NoticeTip::SetBackendEnabledQuery([] { return BlockManager::inst().isWorking(); });
    co_await ThirdInnerSdk::NumberHelper::RequestRemoteConfig([] {});

    // 4. The stores: the system preferences read their file on first use; the language table may have opened
    // the save file already, and reading it again would drop what was set since.
    self->SetProgress("初始化本地存档", 10);
    SystemPrefs::Instance();
    if (!SaveFileStore::Instance().IsInitialised()) SaveFileStore::Instance().Init();
    co_await LocalGlobalSetting::Wait1FPS;

    // 5. The player record (once per run: each load counts a launch).
    if (!GameData::Instance().hasInit()) GameData::Instance().Init();
    co_await LocalGlobalSetting::Wait1FPS;

    // 6. The framework; the audio manager starts the music as it is made.
    self->SetProgress("初始化框架模块", 60);
    UI::UIManager::Instance();
    UI::ContextManager::Instance();
    UI::EventManager::Instance();
    UI::HUIEventManager::Instance();
    corvan::AudioManager::Instance();
    SceneMgr::Instance();
    co_await LocalGlobalSetting::Wait1FPS;

    // 7. Let the full bar show.
    self->SetProgress("初始化完成,等待进入游戏", 100);
    co_await engine::Seconds(kHandOverPauseSeconds);

    // 8.
    self->EnterHome();
    co_await LocalGlobalSetting::Wait1FPS;

    // 9.
    const float loadTime = static_cast<float>(engine.UnscaledTime()) - self->loadStartTime;
    AnalyticsTool::inst().EventBuild("APP_LOAD_FINISH", {"loadTime", GameUtil::Format("{0}", loadTime)});
}

void GameLaunch::EnterHome() {
    LaunchView::SetActive(false);
    if (GameData::HasFinishTutorial()) {
        if (GlobalGameManager* games = GlobalGameManager::Instance()) games->LaunchToHome();
        return;
    }
    // The run state manager answers the back key from here on, the guide included.
    GlobalGameManager::Instance();
    UI::ContextManager::PushContext(std::make_shared<LaunchGuideContext>(), true);
    if (BattleManager* battles = BattleManager::GetSingleton()) battles->StartHeart();
}
