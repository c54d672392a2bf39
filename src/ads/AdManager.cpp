/*
 * Passes ad requests from the game to the MopubWrapper and brings the outcomes back, for banner,
 * interstitial, reward and native ads. Each kind registers itself as the wrapper's listener, keeps
 * the callbacks of its latest Load or Show, and reports requests and outcomes to Common. Common
 * keeps, per ad unit, one start time and the sources of the latest load and show; it turns them
 * into analytics events and queues callbacks and messages through Loom. Load and Show must
 * therefore reach Common for the later events to carry a source and a time.
 */
#include "ads/AdManager.h"

#include "analytics/AnalyticsTool.h"
#include "bus/Message.h"
#include "bus/MsgType.h"
#include "config/ADDefine.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/render/Camera.h"
#include "engine/ui/Layout.h"
#include "util/GameUtil.h"
#include "util/Loom.h"

#include <sstream>

namespace {
// Every outcome reaches the game in a later frame, never inside the companion layer's callback.
void Deliver(std::function<void()> action) {
    // An empty action is dropped, so callers may pass {} for a callback they do not have.
    if (action) Loom::QueueOnMainThread(std::move(action));
}

MopubWrapper& Bridge() {
    MopubWrapper* bridge = MopubWrapper::GetSingleton();
    // Show in all four kinds uses Bridge() unguarded, as do some other calls, so without a wrapper
    // this exception reaches their caller.
    if (!bridge) throw std::runtime_error("no MopubWrapper (no engine)");
    return *bridge;
}

const char* TrueFalse(bool value) { return value ? "True" : "False"; }

std::string VectorText(engine::Vector2 v) {
    std::ostringstream text;
    text << "(" << v.x << ", " << v.y << ")";
    return text.str();
}
}  // namespace

// ---- root ----

void AdManager::Init() {
    Log("Mopub init: Start", "");
    GameUtil::TryCatchAction([this] {
        Bridge().Init();
        // Set only once Bridge().Init() has returned, so a throw leaves it false.
        isInited = true;
        Log("Mopub sdk init success ! ", "");
    });
}

void AdManager::Log(const std::string& tag, const std::string& message) {
    engine::Log::Info(GameUtil::Format("AD_LAB_MOPUB MopubAdManager {0} ,{1}", tag, message));
}

engine::Camera* AdManager::FindUiCamera() {
    // The handle saves a search over all cameras. A miss is not remembered, so the next call
    // searches again, and callers must accept null.
    if (engine::Camera* known = uiCamera.Get()) return known;
    engine::Engine* engine = engine::Engine::Current();
    if (!engine) return nullptr;
    for (engine::Camera* camera : engine->FindComponents<engine::Camera>())
        if (camera->GetNode().CompareTag("uiCamera")) {
            uiCamera = engine::Handle<engine::Camera>(camera);
            return camera;
        }
    return nullptr;
}

// Gives the item's top left corner with y running down from the top edge, while the projected
// point has y running up and sits at the item's pivot. Example: point (500, 300), pivot x 0.5,
// width 200, yMax 50, scale 1 and screen height 1000 give x = 500 - 100 = 400, top = 300 + 50 =
// 350 and y = 1000 - 350 = 650. Without a camera the world position is taken as the screen point.
engine::Vector2 AdManager::GetLeftTopPos(const engine::Camera* camera, const engine::Node& item, engine::Vector2 scale) {
    const engine::Vector2 world = engine::RectLayout::WorldPosition(item);
    const engine::Vector2 p = camera ? camera->WorldToScreenPoint(world) : world;
    const engine::Rect r = engine::RectLayout::LocalRect(item);
    const engine::Vector2 pivot = item.Transform().pivot;
    float x = p.x;
    if (pivot.x != 0.0f) x = p.x - pivot.x * r.width * scale.x;
    const float top = p.y + r.yMax() * scale.y;
    return {x, engine::RectLayout::ScreenSize(item).y - top};
}

// ---- Common ----

void AdManager::Common::Load(const std::string& unit, const std::string& source) {
    // -1 stands for no time measured. It still goes through the division in CollectAdData, so an
    // AD_Request event carries loadTime -0.001.
    CollectAdData("AD_Request", unit, "", -1, source);
    SetStartTime(unit);
    SetLoadSource(unit, source);
}

void AdManager::Common::Show(const std::string& unit, const std::string& source) {
    CollectAdData("AD_Require", unit, "", -1, source);
    SetShowSource(unit, source);
    // Overwrites the start set by Load, so the time reported by OnShow runs from the request to
    // show and not from the load.
    SetStartTime(unit);
}

void AdManager::Common::OnLoaded(const std::string& unit) {
    CollectAdData("AD_Response", unit, "success", GetLoadTime(unit), GetLoadSource(unit));
}

void AdManager::Common::OnLoadError(const std::string& unit, const std::string& message, Action onFailed) {
    CollectAdData("AD_Response", unit, message, GetLoadTime(unit), GetLoadSource(unit));
    Deliver(std::move(onFailed));
}

void AdManager::Common::OnClick(const std::string& unit) { CollectAdData("AD_Click", unit, "", -1, GetShowSource(unit)); }

void AdManager::Common::OnShow(const std::string& unit, Action onShow) {
    CollectAdData("AD_Show", unit, "", GetLoadTime(unit), GetShowSource(unit));
    Deliver(std::move(onShow));
}

void AdManager::Common::OnShowFailed(const std::string& unit, const std::string& message, Action onFailed) {
    CollectAdData("AD_ShowFailed", unit, message, GetLoadTime(unit), GetShowSource(unit));
    Deliver(std::move(onFailed));
}

void AdManager::Common::OnClose(const std::string&, bool isRewarded, BoolAction onRewarded, Action onClose) {
    // One queued action for both, so the reward callback runs before the close callback. It owns
    // its copies, so a later Show that replaces the stored callbacks does not change it.
    // onRewarded is also called when isRewarded is false, so it must check its argument.
    Deliver([isRewarded, onRewarded = std::move(onRewarded), onClose = std::move(onClose)] {
        if (onRewarded) onRewarded(isRewarded);
        if (onClose) onClose();
    });
}

void AdManager::Common::OnVideoStateChange(bool) {
    // The flag is dropped, so receivers must ask for the availability themselves. Calls from
    // Reward's default handler come through CallVideoStateChange and are thus queued twice.
    Deliver([] { UI::Message::Send(UI::MsgType::ADS_STATE_CHANGE); });
}

void AdManager::Common::OnVideoWatch(bool isPlaying) {
    Deliver([isPlaying] { UI::Message::Send(UI::MsgType::ADS_WATCH_CHANGE, std::any(isPlaying)); });
}

void AdManager::Common::CollectAdData(const std::string& strEvent, const std::string& unit, const std::string& reason,
                                      std::int64_t loadSec, const std::string& source) {
    engine::Log::Info(GameUtil::Format("Corvan AD {0} unit:{1} reason:{2} loadTime:{3} source:{4}", strEvent, unit,
                                       reason, loadSec, source));
    // A reference to a dictionary that AnalyticsTool owns, so fill it and pass it on without
    // building another event in between.
    AnalyticsParams& dic = AnalyticsTool::inst().GetTempDic();
    dic["adunit"] = unit;
    dic["source"] = source.empty() ? std::string("null") : source;
    // Other events add just the unit and source: the time of AD_Show and the reason of
    // AD_ShowFailed reach the log line above but are not added here.
    if (strEvent == "AD_Request" || strEvent == "AD_Response") {
        // Milliseconds to seconds: 2500 becomes 2.5.
        dic["loadTime"] = static_cast<float>(loadSec) / 1000.0f;
        dic["msg"] = reason;
    }
    AnalyticsTool::inst().EventBuild(strEvent, &dic);
}

void AdManager::Common::SetStartTime(const std::string& unit) {
    _loadTimeDic[unit] = GameUtil::Time::GetMillisecondsByUtcNow();
}

std::int64_t AdManager::Common::GetLoadTime(const std::string& unit) const {
    auto found = _loadTimeDic.find(unit);
    // A unit with no start recorded gives 0, not the -1 used for events without a time.
    return found == _loadTimeDic.end() ? 0 : GameUtil::Time::GetMillisecondsByUtcNow() - found->second;
}

std::string AdManager::Common::GetLoadSource(const std::string& unit) const {
    auto found = _loadSource.find(unit);
    return found == _loadSource.end() ? std::string() : found->second;
}

std::string AdManager::Common::GetShowSource(const std::string& unit) const {
    auto found = _showSource.find(unit);
    return found == _showSource.end() ? std::string() : found->second;
}

// ---- Banner ----

std::string AdManager::Banner::Tag() const { return "Banner " + ADDefine::AD_UNIT_BANNER; }

void AdManager::Banner::Load(const std::string& source) {
    Log(Tag(), "Load " + source);
    // Recorded before the wrapper is asked, so an answer that arrives at once finds its start time
    // and source.
    Common::inst().Load(ADDefine::AD_UNIT_BANNER, source);
    GameUtil::TryCatchAction([this] {
        Bridge().SetBannerListener(this);
        Bridge().LoadBanner(ADDefine::AD_UNIT_BANNER);
    });
}

bool AdManager::Banner::IsAvaiable() {
    const bool loaded = Bridge().IsBannerLoaded(ADDefine::AD_UNIT_BANNER);
    Log(Tag(), std::string("IsAvaiable ") + TrueFalse(loaded));
    return loaded;
}

void AdManager::Banner::Show(NativeAdArea& slot, const std::string& source, Action onShow, Action onClose) {
    Log(Tag(), "Show " + source);
    _onShow = std::move(onShow);
    _onClose = std::move(onClose);
    // Must be cleared before ShowBanner; left true from an earlier HideBanner, it would make
    // OnBannerImpression close the new banner.
    isClosed = false;
    engine::Camera* camera = AdManager::inst().FindUiCamera();
    engine::Rect rect{};
    // A slot with no root leaves the rectangle all zero, and the banner is still requested.
    if (engine::Node* root = slot.AdRoot()) {
        const engine::Vector2 scale = slot.AdScale();
        const engine::Vector2 pos = GetLeftTopPos(camera, *root, scale);
        const engine::Vector2 size = GameUtil::ScaleVector(engine::RectLayout::Size(*root), scale);
        rect = {pos.x, pos.y, size.x, size.y};
    }
    engine::Log::Info(GameUtil::Format("Corvan UpAdbanner Show {0} success", ADDefine::AD_UNIT_BANNER));
    Bridge().ShowBanner(ADDefine::AD_UNIT_BANNER, rect);
    Common::inst().Show(ADDefine::AD_UNIT_BANNER, source);
}

void AdManager::Banner::HideBanner(const std::string& source) {
    Log(Tag(), "Hide " + source);
    // Stays true until the next Show, so an impression that arrives late is caught in
    // OnBannerImpression.
    isClosed = true;
    CloseBanner();
}

void AdManager::Banner::CloseBanner() {
    Log(Tag(), "CloseBanner ");
    // _onClose is copied and kept, so it is queued again if OnBannerClose or a late impression
    // follows; it must bear more than one call.
    Common::inst().OnClose(ADDefine::AD_UNIT_BANNER, false, {}, _onClose);
    Bridge().HideBanner(ADDefine::AD_UNIT_BANNER);
}

void AdManager::Banner::OnBannerLoad(const std::string& unitId) {
    Log(Tag(), "OnBannerLoad " + unitId);
    Common::inst().OnLoaded(unitId);
}

void AdManager::Banner::OnBannerFail(const std::string& unitId, const std::string& errorMsg) {
    Log(Tag(), "OnBannerFail " + unitId + " error:" + errorMsg);
    Common::inst().OnLoadError(unitId, errorMsg, {});
}

void AdManager::Banner::OnBannerImpression(const std::string& unitId) {
    Log(Tag(), "OnBannerImpression " + unitId);
    if (isClosed) {
        // The banner came up after the game had asked to hide it: hide it again.
        Log(Tag(), "Mopub HandleAdBanner auto close on impress !");
        CloseBanner();
        return;
    }
    Common::inst().OnShow(unitId);
    if (_onShow) _onShow();
    Log(Tag(), "Mopub HandleAdBanner on impress !");
}

void AdManager::Banner::OnBannerClick(const std::string& unitId) {
    Log(Tag(), "OnBannerClick " + unitId);
    Common::inst().OnClick(unitId);
}

void AdManager::Banner::OnBannerClose(const std::string& unitId) {
    Log(Tag(), "OnBannerClose " + unitId);
    Common::inst().OnClose(unitId, false, {}, _onClose);
}

// ---- Interstitial ----

void AdManager::Interstitial::Init() {
    Bridge().SetInterstitialListener(this);
    // Set after the listener is in place; if that throws, the flag stays false and the next Load
    // tries again.
    isInited = true;
}

void AdManager::Interstitial::Load(const std::string& key, const std::string& source) {
    Log("Mopub inter load", key);
    GameUtil::TryCatchAction([this, &key] {
        if (!isInited) Init();
        Bridge().LoadInterstitial(key);
    });
    Common::inst().Load(key, source);
}

bool AdManager::Interstitial::isAvaiable(const std::string& key) {
    return GameUtil::TryCatchAction<bool>([&key] { return Bridge().IsInterstitialLoaded(key); });
}

void AdManager::Interstitial::Show(const std::string& key, const std::string& source, Action onClose, Action onShow) {
    // One pair of callbacks serves all keys, so showing a second unit before the first has closed
    // replaces the first one's callbacks. Stored before ShowInterstitial, so an immediate
    // impression finds them.
    _onClose = std::move(onClose);
    _onShow = std::move(onShow);
    engine::Log::Info(GameUtil::Format("Corvan UpAdBoker Show {0} success", key));
    Bridge().ShowInterstitial(key);
    Common::inst().Show(key, source);
}

void AdManager::Interstitial::OnInterstitialLoad(const std::string& unitId) {
    Log(GameUtil::Format("Mopub Ad Interstitial load , unitId:{0}.", unitId), "");
    Common::inst().OnLoaded(unitId);
}

void AdManager::Interstitial::OnInterstitialFail(const std::string& unitId, const std::string& errorMsg) {
    Log(GameUtil::Format("Mopub Ad Interstitial load fail , with message: {0} , unitId:{1}", errorMsg, unitId), "");
    Common::inst().OnLoadError(unitId, errorMsg, {});
}

void AdManager::Interstitial::OnInterstitialImpression(const std::string& unitId) {
    Log("Mopub Ad Interstitial showed !", unitId);
    Common::inst().OnShow(unitId, _onShow);
    Common::inst().OnVideoWatch(true);
}

void AdManager::Interstitial::OnInterstitialClick(const std::string& unitId) {
    Log("Mopub Ad Interstitial Click !", unitId);
    Common::inst().OnClick(unitId);
}

void AdManager::Interstitial::OnInterstitialClose(const std::string& unitId) {
    Log("Mopub Ad Interstitial Close !", unitId);
    Common::inst().OnClose(unitId, false, {}, _onClose);
    Common::inst().OnVideoWatch(false);
}

// ---- Reward ----

void AdManager::Reward::Load(const std::string& source) {
    isInited = true;
    // Installed only when empty, so a handler set earlier is kept.
    if (!calleeVideoStateChange)
        calleeVideoStateChange = [](bool available) { Common::inst().OnVideoStateChange(available); };
    GameUtil::TryCatchAction([this] {
        Bridge().SetRewardAdListener(this);
        Bridge().LoadReward(ADDefine::AD_UNIT_REWARD);
    });
    // Publishes the state right after the request, so an ad that was already loaded is announced
    // without waiting for OnRewardAdLoad.
    CallVideoStateChange(GameUtil::TryCatchAction<bool>([this] { return isAvaiable(); }));
    Common::inst().Load(ADDefine::AD_UNIT_REWARD, source);
}

bool AdManager::Reward::isAvaiable() { return Bridge().IsRewardLoaded(ADDefine::AD_UNIT_REWARD); }

void AdManager::Reward::Show(const std::string& source, BoolAction onReward, Action onClose, Action onShowAction,
                             Action onFailedAction) {
    onRewarded = std::move(onReward);
    onClosed = std::move(onClose);
    onShow = std::move(onShowAction);
    onFailed = std::move(onFailedAction);
    // Comes before ShowReward, so that an immediate impression is reported with this source and
    // start time.
    Common::inst().Show(ADDefine::AD_UNIT_REWARD, source);
    Bridge().ShowReward(ADDefine::AD_UNIT_REWARD);
    CallVideoStateChange(GameUtil::TryCatchAction<bool>([this] { return isAvaiable(); }));
}

void AdManager::Reward::CallVideoStateChange(bool value) {
    Deliver([callee = calleeVideoStateChange, value] {
        if (callee) callee(value);
    });
}

void AdManager::Reward::OnRewardAdLoad(const std::string& unitId) {
    Log(GameUtil::Format("Mopub Ad Video load , unitId:{0}.", unitId), "");
    Common::inst().OnLoaded(unitId);
    CallVideoStateChange(true);
}

void AdManager::Reward::OnRewardAdFail(const std::string& unitId, const std::string& errorMsg) {
    Log(GameUtil::Format("Mopub Ad Video load fail , with message: {0} , unitId:{1}", errorMsg, unitId), "");
    // onFailed is the callback given to Show, used here for a failed load as well; while it is
    // empty Deliver drops it.
    Common::inst().OnLoadError(unitId, errorMsg, onFailed);
    CallVideoStateChange(false);
}

void AdManager::Reward::OnRewardAdImpression(const std::string& unitId) {
    Common::inst().OnVideoWatch(true);
    Common::inst().OnShow(unitId, onShow);
}

void AdManager::Reward::OnRewardAdClick(const std::string& unitId) { Common::inst().OnClick(unitId); }

void AdManager::Reward::OnRewardAdClose(const std::string& unitId, bool isRewarded) {
    Log("Mopub HandleRewardBasedVideoClosed event received", unitId);
    Common::inst().OnClose(unitId, isRewarded, onRewarded, onClosed);
    // Reported as unavailable without asking the wrapper; the next OnRewardAdLoad sets it to true
    // again.
    CallVideoStateChange(false);
    Common::inst().OnVideoWatch(false);
}

// ---- Native ----

void AdManager::Native::Load(const std::string& key, const std::string& source, LoadFinish onLoadFinish) {
    Log("Mopub native load:" + key, source);
    Common::inst().Load(key, source);
    // One callback for all keys: a second Load before the first has answered replaces it. The unit
    // id passed to the callback tells which load it is about.
    _onLoadFinish = std::move(onLoadFinish);
    GameUtil::TryCatchAction([this, &key] {
        Bridge().SetNativeListener(key, this);
        Bridge().LoadNative(key);
    });
}

bool AdManager::Native::IsAvaiable(const std::string& key) {
    return GameUtil::TryCatchAction<bool>([&key] { return Bridge().IsNativeLoaded(key); });
}

void AdManager::Native::Show(NativeAdArea& slot, const std::string& key, const std::string& source, Action onClose) {
    _onClose = std::move(onClose);
    engine::Camera* camera = AdManager::inst().FindUiCamera();
    engine::Vector2 pos{}, size{};
    if (engine::Node* root = slot.AdRoot()) {
        pos = GetLeftTopPos(camera, *root, slot.AdScale());
        size = GameUtil::ScaleVector(engine::RectLayout::Size(*root), slot.AdScale());
    }
    engine::Log::Info(GameUtil::Format("Corvan UpAdbanner Show {0} success", key));
    Common::inst().Show(key, source);
    // emplace keeps an existing entry, so a second Show of a key in another slot leaves the first
    // slot stored until Dispose removes it. The pointer does not own the slot and is not
    // dereferenced here.
    _nativeAdViews.emplace(key, &slot);
    Log("ShowNative:pos:" + VectorText(pos) + ", size:" + VectorText(size), source);
    Bridge().ShowNative(key, pos, size);
}

void AdManager::Native::HideNative(const std::string& key, const std::string& source) {
    Log("Mopub ADBase HideNative", key + " " + source);
    // Only hides the view: the slot entry stays and _onClose is not queued. Dispose does those
    // two, and in turn does not call HideNative on the wrapper.
    Bridge().HideNative(key);
}

void AdManager::Native::Dispose(const std::string& key) {
    GameUtil::TryCatchAction([this, &key] {
        if (auto found = _nativeAdViews.find(key); found != _nativeAdViews.end()) {
            Log("Mopub HideNative--->", key);
            _nativeAdViews.erase(found);
        } else {
            Log("Mopub upArpuNativeAdView is null", key);
        }
        // Runs after both branches, so _onClose is queued even for a key that was not shown or was
        // already disposed.
        Common::inst().OnClose(key, false, {}, _onClose);
    });
}

void AdManager::Native::SetMaxNativeFullClick(int value) { Bridge().SetMaxNativeFullClick(value); }

void AdManager::Native::OnNativeLoad(const std::string& unitId) {
    Log("Mopub Native onAdLoaded:" + unitId, "");
    Common::inst().OnLoaded(unitId);
    // Tested here because Deliver sees only the lambda, which is never empty, and calling an empty
    // callback inside it would throw. unitId is copied, as the reference may be gone when the
    // action runs.
    if (_onLoadFinish) Deliver([callback = _onLoadFinish, unitId] { callback(unitId, true); });
}

void AdManager::Native::OnNativeFail(const std::string& unitId, const std::string& errorMsg) {
    Log("Mopub Native onAdLoadFail:" + unitId + ", error:" + errorMsg, "");
    Common::inst().OnLoadError(unitId, errorMsg, {});
    if (_onLoadFinish) Deliver([callback = _onLoadFinish, unitId] { callback(unitId, false); });
}

void AdManager::Native::OnNativeImpression(const std::string& unitId) {
    Log("Mopub Native onAdImpressed:" + unitId, "");
    Common::inst().OnShow(unitId);
    // Among native units only this one sends the watch message; OnNativeClose sends the matching
    // false, which a direct call to Dispose does not.
    if (unitId == ADDefine::AD_UNIT_NATIVE_FULL) Common::inst().OnVideoWatch(true);
}

void AdManager::Native::OnNativeClick(const std::string& unitId) {
    Log("Mopub Native onAdClicked:" + unitId, "");
    Common::inst().OnClick(unitId);
    UI::Message::Send(UI::MsgType::AD_CLICK, UI::MsgSubType::AD_Native);
}

void AdManager::Native::OnNativeClose(const std::string& unitId) {
    Dispose(unitId);
    if (unitId == ADDefine::AD_UNIT_NATIVE_FULL) Common::inst().OnVideoWatch(false);
}
