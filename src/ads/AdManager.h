/*
 * Splits the ad layer into singletons: the nested format classes implement the listener interfaces
 * of MopubWrapper, while Common keeps the bookkeeping they can share. Control goes out through a
 * Load or Show call and comes back later through the On... overrides, which identify the ad only
 * by its unit id. Because of that gap, the caller's callbacks are stored as members between the
 * two, and load times and sources sit in maps keyed by unit id. A unit has to be loaded before it
 * can be shown, so callers test availability first, as AdTool does.
 */
#pragma once
// The ad format managers below the facade: one per format, each turning the facade's requests into bridge
// calls and the companion layer's callbacks into the caller's callbacks (always through the main-thread queue,
// except the banner's onShow and the native click message), the AD_* analytics events, and the bus messages
// ADS_STATE_CHANGE and ADS_WATCH_CHANGE. All reached as AdManager::<Format>::inst(). Main thread only.

#include "ads/MopubWrapper.h"
#include "ads/NativeAdArea.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "util/Singleton.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace engine {
// Forward declarations are enough here because the two types appear only behind a pointer, a
// reference or a Handle; code that uses their members includes the full headers.
class Camera;
class Node;
}  // namespace engine

// Holds what does not depend on an ad format: starting the bridge, the UI camera, logging and
// screen geometry. The nested classes are separate singletons and not members of this object, so
// reaching one of them does not run Init.
class AdManager {
public:
    using Action = std::function<void()>;
    using BoolAction = std::function<void(bool)>;

    static AdManager& inst() { return SimpleSingleton<AdManager>::GetSingleton(); }

    // Starts the bridge (guarded); logs "Mopub init: Start" and "Mopub sdk init success ! ".
    void Init();
    bool isInited = false;
    // The camera that draws the UI: the first tagged "uiCamera", found at a banner or native show and kept.
    engine::Handle<engine::Camera> uiCamera;
    engine::Camera* FindUiCamera();

    // "AD_LAB_MOPUB MopubAdManager {tag} ,{message}".
    static void Log(const std::string& tag, const std::string& message);
    // The top-left corner of `item` on screen (pixels, origin top-left), its rectangle scaled by `scale`.
    static engine::Vector2 GetLeftTopPos(const engine::Camera* camera, const engine::Node& item, engine::Vector2 scale);

    // Bookkeeping by unit id rather than by format, so units of different formats can share the
    // same maps without colliding as long as their ids differ.
    class Common {
    public:
        static Common& inst() { return SimpleSingleton<Common>::GetSingleton(); }
        void Load(const std::string& unit, const std::string& source);
        void Show(const std::string& unit, const std::string& source);
        void OnLoaded(const std::string& unit);
        void OnLoadError(const std::string& unit, const std::string& message, Action onFailed);
        void OnClick(const std::string& unit);
        // The default is an empty std::function. Invoking an empty one throws
        // std::bad_function_call, so it has to be tested before the call.
        void OnShow(const std::string& unit, Action onShow = {});
        void OnShowFailed(const std::string& unit, const std::string& message, Action onFailed);
        // Takes both callbacks because a rewarded close has two outcomes to deliver: the reward
        // answer, which carries a bool, and the close itself.
        void OnClose(const std::string& unit, bool isRewarded, BoolAction onRewarded, Action onClose);
        void OnVideoStateChange(bool available);
        void OnVideoWatch(bool isPlaying);
        // Logs and sends one AD_* event; `loadSec` in milliseconds (−1: none).
        void CollectAdData(const std::string& strEvent, const std::string& unit, const std::string& reason,
                           std::int64_t loadSec, const std::string& source);
        void SetStartTime(const std::string& unit);
        // Being const, it cannot use operator[] on the map, which would insert an entry for an
        // unknown unit; the lookup has to cope with a unit that has no start time.
        std::int64_t GetLoadTime(const std::string& unit) const;
        // Keeps only the latest source for each unit: setting "A" and then "B" for the same id
        // leaves "B".
        void SetLoadSource(const std::string& unit, const std::string& source) { _loadSource[unit] = source; }
        std::string GetLoadSource(const std::string& unit) const;
        // Held apart from the load source because an ad may be loaded for one reason and shown for
        // another.
        void SetShowSource(const std::string& unit, const std::string& source) { _showSource[unit] = source; }
        std::string GetShowSource(const std::string& unit) const;

    private:
        std::map<std::string, std::int64_t> _loadTimeDic;
        std::map<std::string, std::string> _loadSource;
        std::map<std::string, std::string> _showSource;
    };

    // Takes no key in its calls, so it manages a single banner at a time, drawn in the slot that
    // the caller passes to Show.
    class Banner : public MopubWrapper::BannerListener {
    public:
        static Banner& inst() { return SimpleSingleton<Banner>::GetSingleton(); }
        void Load(const std::string& source);
        bool IsAvaiable();
        // The order is onShow, then onClose, the reverse of Interstitial::Show. Both have the same
        // type, so the compiler accepts swapped arguments without a word. Either may be empty:
        // AdTool passes an empty onClose.
        void Show(NativeAdArea& slot, const std::string& source, Action onShow, Action onClose);
        void HideBanner(const std::string& source);
        void CloseBanner();
        bool isClosed = false;

        void OnBannerLoad(const std::string& unitId) override;
        void OnBannerFail(const std::string& unitId, const std::string& errorMsg) override;
        void OnBannerImpression(const std::string& unitId) override;
        void OnBannerClick(const std::string& unitId) override;
        void OnBannerClose(const std::string& unitId) override;

    private:
        std::string Tag() const;
        Action _onClose, _onShow;
    };

    // One listener for several placements: AdTool uses it with both AD_UNIT_INT_NORMAL and
    // AD_UNIT_INT_RESUME, and the key tells them apart.
    class Interstitial : public MopubWrapper::InterstitialListener {
    public:
        static Interstitial& inst() { return SimpleSingleton<Interstitial>::GetSingleton(); }
        void Init();
        void Load(const std::string& key, const std::string& source);
        bool isAvaiable(const std::string& key);
        // Here onClose comes before onShow, unlike in Banner::Show.
        void Show(const std::string& key, const std::string& source, Action onClose, Action onShow);
        bool isInited = false;

        void OnInterstitialLoad(const std::string& unitId) override;
        void OnInterstitialFail(const std::string& unitId, const std::string& errorMsg) override;
        void OnInterstitialImpression(const std::string& unitId) override;
        void OnInterstitialClick(const std::string& unitId) override;
        void OnInterstitialClose(const std::string& unitId) override;

    private:
        // There is one pair for the whole class and not one per key, so these slots can serve only
        // one shown interstitial at a time.
        Action _onClose, _onShow;
    };

    // The rewarded video has one more outcome than the other formats: its close reports whether
    // the reward was earned, which is why onReward takes a bool.
    class Reward : public MopubWrapper::RewardAdListener {
    public:
        static Reward& inst() { return SimpleSingleton<Reward>::GetSingleton(); }
        void Load(const std::string& source);
        bool isAvaiable();
        // The last three callbacks share one type, so their order matters and is not checked.
        // onFailed may run more than once after a show, and callers that want a single report must
        // guard against repeats, as AdTool::ShowVideo does.
        void Show(const std::string& source, BoolAction onReward, Action onClose, Action onShow, Action onFailed);
        bool isInited = false;

        void OnRewardAdLoad(const std::string& unitId) override;
        void OnRewardAdFail(const std::string& unitId, const std::string& errorMsg) override;
        void OnRewardAdImpression(const std::string& unitId) override;
        void OnRewardAdClick(const std::string& unitId) override;
        void OnRewardAdClose(const std::string& unitId, bool isRewarded) override;

    private:
        void CallVideoStateChange(bool value);
        BoolAction calleeVideoStateChange;
        BoolAction onRewarded;
        Action onClosed, onShow, onFailed;
    };

    // Tracks its ads by key, so unlike the banner it can have several areas on screen under
    // different keys.
    class Native : public MopubWrapper::NativeAdListener {
    public:
        using LoadFinish = std::function<void(const std::string&, bool)>;
        static Native& inst() { return SimpleSingleton<Native>::GetSingleton(); }
        // onLoadFinish may be empty; AdTool preloads that way. There is a single slot for it, not
        // one per key.
        void Load(const std::string& key, const std::string& source, LoadFinish onLoadFinish);
        bool IsAvaiable(const std::string& key);
        // An entry in the map is what counts as showing; the pointer stored there is not looked
        // at.
        bool IsShowing(const std::string& key) const { return _nativeAdViews.count(key) != 0; }
        void Show(NativeAdArea& slot, const std::string& key, const std::string& source, Action onClose);
        void HideNative(const std::string& key, const std::string& source);
        void Dispose(const std::string& key);
        void SetMaxNativeFullClick(int value);

        void OnNativeLoad(const std::string& unitId) override;
        void OnNativeFail(const std::string& unitId, const std::string& errorMsg) override;
        void OnNativeImpression(const std::string& unitId) override;
        void OnNativeClick(const std::string& unitId) override;
        void OnNativeClose(const std::string& unitId) override;

    private:
        // Plain pointers that own nothing: an area must outlive its entry here, so the entry has
        // to go before the area is destroyed.
        std::map<std::string, NativeAdArea*> _nativeAdViews;
        LoadFinish _onLoadFinish;
        Action _onClose;
    };
};
