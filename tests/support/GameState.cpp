/*
 * Puts the game's process-wide state back to its starting values between tests that share one
 * process. One function goes through the owners in turn: singletons, message bus and main-thread
 * queue, then run state, configuration, tips, UI hooks and backend overrides. State kept outside
 * the singletons and added later needs its own entry here, or it leaks into the next test.
 */
#include "support/GameState.h"

#include "backend/BlockManager.h"
#include "backend/UserSetting.h"
#include "backend/NumberHelper.h"
#include "backend/VeskoHttp.h"
#include "backend/protocol/VeskoDefine.h"
#include "bus/Message.h"
#include "config/CorvanConfig.h"
#include "config/CurrentGame.h"
#include "config/GameData.h"
#include "config/JsonHelper.h"
#include "config/LocalGlobalSetting.h"
#include "config/NumberConfig.h"
#include "config/SystemPrefs.h"
#include "lang/PlayerTips.h"
#include "ui/DialogContext.h"
#include "ui/GameFlow.h"
#include "ui/NativeAdSlot.h"
#include "ui/NoticeTip.h"
#include "ui/ScreenCutout.h"
#include "util/Loom.h"
#include "util/Singleton.h"

#include <optional>

namespace testsupport {

void ResetGameState() {
    // Singletons first: their destructors may still unregister listeners or queue work, cleared below.
    ResetAllSingletonsForTests();
    UI::Message::ResetForTests();
    Loom::ResetForTests();

    CurrentGame::state = GameRunState::MENU;
    CurrentGame::score = 0;
    CurrentGame::newScoreRecord = false;
    LocalGlobalSetting::IS_DEBUG_AUTO_RUNTIME = false;

    // Null and empty arguments here and below replace what an earlier test installed, so no
    // pointer or callback into a fixture that is gone stays behind.
    corvan::NumberConfig::SetInstance(nullptr);
    corvan::NumberConfig::SetExceptionReporter({});
    corvan::CorvanConfig::ConfigAll = nullptr;
    JsonHelper::ResetCacheForTests();
    GameData::SetUnlockAdAction({});
    SystemPrefs::Instance().Reload();

    PlayerTips::SetTipSink(nullptr);
    PlayerTips::ClearRecordedTips();

    UI::DialogContext::isOpenExit = false;
    UI::ScreenCutout::SetSafeArea(std::nullopt);
    UI::GameFlow::Install(nullptr);
    UI::NativeAdSlot::SetProvider(nullptr);
    UI::NoticeTip::SetBackendEnabledQuery(nullptr);

    // A default-constructed object is passed, so a field later added to VeskoSettings gets its
    // default here without a new line.
    ThirdInnerSdk::VeskoDefine::Set(ThirdInnerSdk::VeskoSettings{});
    ThirdInnerSdk::VeskoHttp::SetRootOverride("");
    ThirdInnerSdk::VeskoHttp::SetCaFileOverride("");
    ThirdInnerSdk::VeskoHttp::SetTimeoutSeconds(0);
    ThirdInnerSdk::NumberHelper::SetTriggerInit(nullptr);
    BlockManager::SetBattleInit(nullptr);
    UserSetting::token.clear();  // memory only: the store was reloaded above
}

}  // namespace testsupport
