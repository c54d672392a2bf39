/*
 * Decides when ads are loaded and shown, and hands the work to AdManager's format managers. A show
 * request passes the unlock flag and the availability check, and for interstitials also the
 * interval rule. Closing or hiding an ad then schedules a new request for its format a tenth of a
 * second later, which keeps the next one in stock. The showing flags and the time of the last
 * interstitial are shared between these steps. Load, show, hide and availability calls go through
 * GameUtil::TryCatchAction.
 */
#include "ads/AdTool.h"

#include "ads/AdManager.h"
#include "bus/Message.h"
#include "bus/MsgType.h"
#include "config/ADDefine.h"
#include "config/SystemPrefs.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "lang/PlayerTips.h"
#include "util/GameUtil.h"
#include "util/Loom.h"
#include "util/Timer.h"

#include <memory>
#include <utility>

namespace {
// A function-local static is built on first use, so it does not depend on the initialization order
// of other files. It stays empty until SetCashSource is called.
std::function<std::int32_t()>& CashSource() {
    static std::function<std::int32_t()> source;
    return source;
}
const char* TrueFalse(bool value) { return value ? "True" : "False"; }

// A guarded question: an exception answers false.
bool Ask(const std::function<bool()>& question) { return GameUtil::TryCatchAction<bool>(question); }

// 0.1 s of game time, then on the main thread.
void AfterATenth(std::function<void()> action) {
    Timer::Register(0.1f, [action = std::move(action)] { Loom::QueueOnMainThread(action); });
}
}  // namespace

// The stored flag defaults to 0, so ads are locked on a first run.
AdTool::AdTool() { isAdUnlock = SystemPrefs::Instance().GetInt(kAdUnlockKey, 0) != 0; }

void AdTool::SetCashSource(std::function<std::int32_t()> source) { CashSource() = std::move(source); }

void AdTool::Log(const std::string& tag, const std::string& source) {
    engine::Log::Info(GameUtil::Format("AdTool tag:{0} , source:{1}.", tag, source));
}

// Unscaled time keeps advancing when the game's time scale is changed, so the interval between
// interstitials does not stretch with it. Without an engine the clock reads 0.
float AdTool::Now() {
    engine::Engine* engine = engine::Engine::Current();
    return engine ? static_cast<float>(engine->UnscaledTime()) : 0.0f;
}

void AdTool::Init() {
    Log("Init", "");
    AdManager::inst().Init();
}

// Memory and preferences change together, so the constructor finds the same state on the next
// start.
void AdTool::SetIsAdUnlock(bool value) {
    isAdUnlock = value;
    SystemPrefs::Instance().SetInt(kAdUnlockKey, value ? 1 : 0);
}

void AdTool::UnlockAd() {
    // The flag is persistent, so the "FirstUnlock" preload is not repeated on later starts. It
    // must be set before RequestDefault, because the banner and resume requests do nothing while
    // it is false.
    if (isAdUnlock) return;
    SetIsAdUnlock(true);
    RequestDefault("FirstUnlock");
}

void AdTool::SetIsShowing(bool value) {
    _isShowing = value;
    engine::Log::Info(std::string("Corvan set IsShowing:") + TrueFalse(value));
}

void AdTool::OnAdsWatchChange(const std::any& obj) {
    // The pointer form of any_cast gives null for another payload type instead of throwing, so
    // such a message leaves the flag unchanged.
    if (const bool* value = std::any_cast<bool>(&obj)) SetIsShowing(*value);
}

// ---- preloading ----

void AdTool::RequestDefault(const std::string& source) {
    // Can be called repeatedly, since each request below skips a format that already has an ad
    // ready. The gates differ: rewarded needs isRewardUnlock, banner and resume need isAdUnlock,
    // native and the normal interstitial need neither.
    Log("RequestDefault ", source);
    RequestReward(source);
    RequestBannerDefault(source);
    RequestNative(source);
    RequestIntDefault(source);
    RequestAppresume(source);
}

void AdTool::RequestReward(const std::string& source) {
    Log("RewardVideo Request", source);
    // Passes false so that a background preload does not push the loading tip to the player. The
    // lambda holds `source` by reference, which relies on TryCatchAction running it before it
    // returns.
    if (isRewardUnlock && !IsRewardAvaiable(false))
        GameUtil::TryCatchAction([&source] { AdManager::Reward::inst().Load(source); });
}

void AdTool::RequestBannerDefault(const std::string& source) {
    Log("Banner Request", source);
    if (isAdUnlock && !IsBannerAvaiable()) {
        Log("Banner Request load", source);
        GameUtil::TryCatchAction([&source] { AdManager::Banner::inst().Load(source); });
    }
}

void AdTool::RequestNative(const std::string& source) {
    Log("NativeDefault Request", source);
    // The lock is not tested here but in ShowNativeDefault, so a card can be loaded before ads are
    // unlocked.
    if (!IsNativeAvaiable())
        GameUtil::TryCatchAction(
            [&source] { AdManager::Native::inst().Load(ADDefine::AD_UNIT_NATIVE_CARD, source, {}); });
}

void AdTool::RequestIntDefault(const std::string& source) {
    Log("Int Request", source);
    // Loads even while ads are locked; ShowIntAd makes that check.
    if (!IsNormalAvaiable())
        GameUtil::TryCatchAction(
            [&source] { AdManager::Interstitial::inst().Load(ADDefine::AD_UNIT_INT_NORMAL, source); });
}

void AdTool::RequestAppresume(const std::string& source) {
    if (isAdUnlock && !IsAppresumeAvaiable())
        GameUtil::TryCatchAction(
            [&source] { AdManager::Interstitial::inst().Load(ADDefine::AD_UNIT_INT_RESUME, source); });
}

// ---- availability ----

bool AdTool::IsRewardAvaiable(bool isTip) {
    const bool ready = Ask([] { return AdManager::Reward::inst().isAvaiable(); });
    Log(std::string("RewardVideo IsAvaiable") + TrueFalse(ready), "-");
    // The tip is for callers answering a player's tap or similar request, such as ShowVideo.
    if (!ready && isTip) PlayerTips::Push(kVideoLoadingTip, 2.0f);
    return ready;
}

bool AdTool::IsBannerAvaiable() {
    Log("Banner IsAvaiable ", "");
    const bool ready = Ask([] { return AdManager::Banner::inst().IsAvaiable(); });
    Log(std::string("Banner IsAvaiable ") + TrueFalse(ready), "");
    return ready;
}

bool AdTool::IsNativeAvaiable() {
    Log("NativeDefault IsAvaiable", "");
    return Ask([] { return AdManager::Native::inst().IsAvaiable(ADDefine::AD_UNIT_NATIVE_CARD); });
}

bool AdTool::IsNormalAvaiable() {
    Log("Int IsNormalAvaiable", "");
    return Ask([] { return AdManager::Interstitial::inst().isAvaiable(ADDefine::AD_UNIT_INT_NORMAL); });
}

bool AdTool::IsAppresumeAvaiable() {
    return Ask([] { return AdManager::Interstitial::inst().isAvaiable(ADDefine::AD_UNIT_INT_RESUME); });
}

// ---- the interval rule ----

bool AdTool::IsIntUnlock(corvan::AdConfig::IntType kind) const {
    // A level below 1 means this kind is open: 0 allows it and 1 blocks it.
    const std::shared_ptr<corvan::AdConfig> config = corvan::AdConfig::inst();
    switch (kind) {
    case corvan::AdConfig::IntType::CDT123: return config->cdt123Level < 1;
    case corvan::AdConfig::IntType::CDT45: return config->cdt45Level < 1;
    case corvan::AdConfig::IntType::CDT6: return config->cdt6Level < 1;
    }
    // Reached only for a value outside the enumerators, which counts as unlocked.
    return true;
}

float AdTool::intLimitTime() const {
    const std::shared_ptr<corvan::AdConfig> config = corvan::AdConfig::inst();
    // Dividing by 100.0 keeps the fraction: a source value of 12345 becomes 123.45. Without a
    // source the cash is 0.
    const double cash = (CashSource() ? CashSource()() : 0) / 100.0;
    // The highest step is tested first, so the levels must rise from step 1 to step 3 for the
    // lower ones to be reachable. The comparison is strict: with levels 10, 20 and 30, a source
    // value of 2500 gives 25.0 and picks step 2, while 2000 gives exactly 20.0 and picks step 1.
    if (cash > config->ControlStep3Lv) return static_cast<float>(config->ControlStep3Value);
    if (cash > config->ControlStep2Lv) return static_cast<float>(config->ControlStep2Value);
    if (cash > config->ControlStep1Lv) return static_cast<float>(config->ControlStep1Value);
    return static_cast<float>(corvan::NumberConfig::Instance()->intAdTimeDt);
}

bool AdTool::IsTimeLimit(corvan::AdConfig::IntType kind) const {
    // A locked kind is limited at once, without asking for the cash. The bound is inclusive: with
    // a limit of 30 and a last time of 100, a show at 130 is still refused and one at 130.5
    // passes.
    return !IsIntUnlock(kind) || Now() - lastShowIntTime <= intLimitTime();
}

// ---- full-screen ads ----

void AdTool::ShowIntAd(corvan::AdConfig::IntType intType, const std::string& source, Action onClose, Action onShow) {
    // onClose also runs when the show is refused or no ad is ready, so callers can continue their
    // flow from it in those cases too; onShow does not run then.
    Log("Int Show", source);
    const bool timeLimit = IsTimeLimit(intType);
    if (timeLimit || !isAdUnlock) {
        Log(GameUtil::Format("Int Show refused, locked:{0} timeLimit:{1}", TrueFalse(!isAdUnlock),
                             TrueFalse(timeLimit)),
            source);
        if (onClose) onClose();
        return;
    }
    if (!IsNormalAvaiable()) {
        if (onClose) onClose();
        return;
    }
    SetIsShowing(true);
    // The caller's onClose runs first, while the showing flag is still true and the old time still
    // stands. The interval is counted from the close, not from the start of the ad, so time spent
    // watching does not use it up.
    auto closed = [this, onClose = std::move(onClose)] {
        if (onClose) onClose();
        SetIsShowing(false);
        lastShowIntTime = Now();
        AfterATenth([] { AdTool::inst().RequestIntDefault("IntAdClosed"); });
    };
    GameUtil::TryCatchAction([&] {
        // `closed` is passed as a copy, whereas onShow is moved because it is not needed here
        // again.
        AdManager::Interstitial::inst().Show(ADDefine::AD_UNIT_INT_NORMAL, source, closed, std::move(onShow));
    });
}

bool AdTool::ShowVideo(const std::string& source, Action onReward, Action onClosedOrFail, Action onShow,
                       Action onFailed, bool isResume) {
    Log("RewardVideo Show", source);
    // Unlike ShowIntAd, a refusal is reported by the return value alone and no callback runs. A
    // result of true means the show was requested, not that a reward was earned.
    if (!isRewardUnlock || !IsRewardAvaiable(true)) return false;
    SetIsShowing(true);
    // The pause is sent for each show, but the callbacks below send the resume only with isResume;
    // otherwise resuming the game is left to the caller.
    UI::Message::Send(UI::MsgType::GAME_PLAY_STATE, UI::MsgSubType::GAME_PAUSE);
    auto rewarded = [source, onReward = std::move(onReward)](bool isReward) {
        // A video closed without a reward ends here, and the caller learns of it through
        // onClosedOrFail.
        if (!isReward || !onReward) return;
        Log("Reward OnReward", source);
        onReward();
    };
    auto closed = [this, source, isResume, onClosedOrFail = std::move(onClosedOrFail)] {
        // The game is resumed and the flag cleared before the caller's callback, so that callback
        // already sees the state after the ad.
        if (isResume) UI::Message::Send(UI::MsgType::GAME_PLAY_STATE, UI::MsgSubType::GAME_RESUME);
        SetIsShowing(false);
        if (onClosedOrFail) {
            Log("Reward onClosedOrFail", source);
            onClosedOrFail();
        }
        AfterATenth([] { AdTool::inst().RequestReward("RewardAdClosed"); });
    };
    // Load failures keep coming here until the next show: the caller hears of the first one only.
    auto pendingFailed = std::make_shared<Action>(std::move(onFailed));
    auto failed = [source, isResume, pendingFailed] {
        if (isResume) UI::Message::Send(UI::MsgType::GAME_PLAY_STATE, UI::MsgSubType::GAME_RESUME);
        Log("RewardVideo Show Failed", source);
        // The slot is emptied before the call, so a failure raised from inside the callback finds
        // nothing left to run.
        if (Action once = std::exchange(*pendingFailed, {})) once();
    };
    GameUtil::TryCatchAction([&] {
        AdManager::Reward::inst().Show(source, rewarded, closed, std::move(onShow), failed);
    });
    return true;
}

// ---- banner and native card ----

bool AdTool::ShowBannerDefault(NativeAdArea& slot, const std::string& source) {
    Log("Banner Show", source);
    // isBannerShow refuses a second show until HideBannerDefault clears it, so a new slot needs a
    // hide first.
    if (!isAdUnlock || !IsBannerAvaiable() || isBannerShow) return false;
    GameUtil::TryCatchAction([&] { AdManager::Banner::inst().Show(slot, source, [] {}, {}); });
    isBannerShow = true;
    return true;
}

void AdTool::HideBannerDefault(const std::string& source) {
    // Cleared without testing whether a banner was up, so a hide with none showing still goes to
    // the manager and schedules a request.
    isBannerShow = false;
    Log("Banner Hide", source);
    GameUtil::TryCatchAction([&] { AdManager::Banner::inst().HideBanner(source); });
    // `source` is captured by value because this lambda runs after the method has returned.
    AfterATenth([source] { AdTool::inst().RequestBannerDefault(source); });
}

bool AdTool::ShowNativeDefault(NativeAdArea& slot, const std::string& source, Action onClose) {
    Log("NativeDefault Show", source);
    // On a refusal onClose is not called; the caller has only the return value to go by.
    if (!isAdUnlock || !IsNativeAvaiable()) return false;
    GameUtil::TryCatchAction(
        [&] { AdManager::Native::inst().Show(slot, ADDefine::AD_UNIT_NATIVE_CARD, source, std::move(onClose)); });
    return true;
}

void AdTool::HideNativeDefault(const std::string& source) {
    Log("NativeDefault Hide", source);
    GameUtil::TryCatchAction([&] { AdManager::Native::inst().HideNative(ADDefine::AD_UNIT_NATIVE_CARD, source); });
    // RequestNative tests availability again when the delay is over, so a card that is ready by
    // then is not requested twice.
    AfterATenth([source] { AdTool::inst().RequestNative(source); });
}
