/*
 * Turns each ad request into a static call on the companion class for its format, passing the key
 * and, for placed ads, a rectangle as JSON text. Load, show, hide and setup calls go through Queue
 * and return before the companion has seen them, so their failures surface in the queued task and
 * not at the caller. Loaded questions go through Ask, which calls at once and lets its exceptions
 * reach the caller.
 */
#include "ads/AndroidWrapper.h"

#include "ads/MopubWrapper.h"
#include "config/ADDefine.h"
#include "engine/core/Log.h"
#include "util/GameUtil.h"
#include "util/Loom.h"

#include <stdexcept>

AndroidWrapper::AndroidWrapper(std::shared_ptr<JavaBridge> bridge) : bridge_(std::move(bridge)) {
    // A null bridge leaves the object usable as an instance: bridge_ stays empty, and Queue and
    // Ask each test it again before a call.
    if (!bridge_) {
        engine::Log::Error("AndroidWrapper: no Java bridge; no ad can load");
        return;
    }
    // A class that cannot be made is logged and the loop goes on, so one absent format does not
    // stop the others from being set up.
    for (const char* name : {kAdManager, kNativeVideoAd, kNativeBannerAd, kBannerAD, kNativeCardAd, kRewardVideoAD,
                             kInterstitialAD})
        if (!bridge_->NewObject(name)) engine::Log::Error(std::string("AndroidWrapper: no Java class ") + name);
}

void AndroidWrapper::Queue(const char* className, const char* method, std::vector<JavaBridge::Value> args) {
    // The task holds its own share of the bridge, so it does not depend on this wrapper still
    // existing when it runs. className and method are kept as bare pointers and must outlive the
    // queue; the constants and literals passed below do.
    Loom::QueueOnMainThread([bridge = bridge_, className, method, args = std::move(args)] {
        GameUtil::TryCatchAction([&] {
            if (!bridge) throw std::runtime_error("no Java bridge");
            bridge->CallStatic(className, method, args);
        });
    });
}

// Does not wait for the queue: a Load queued just before may not have started when this asks.
bool AndroidWrapper::Ask(const char* className, const std::string& key) {
    if (!bridge_) throw std::runtime_error("no Java bridge");
    const JavaBridge::Value answer = bridge_->CallStatic(className, "IsLoaded", {key});
    // Only a bool counts as an answer; an empty value, a number or text throws instead of being
    // read as not loaded.
    if (const bool* loaded = std::get_if<bool>(&answer)) return *loaded;
    throw std::runtime_error(std::string(className) + ".IsLoaded answered no boolean");
}

void AndroidWrapper::Init(const std::string& key) { Queue(kAdManager, "Init", {key}); }
void AndroidWrapper::LoadInterstitial(const std::string& key) { Queue(kInterstitialAD, "Load", {key}); }
void AndroidWrapper::ShowInterstitial(const std::string& key) { Queue(kInterstitialAD, "Show", {key}); }
bool AndroidWrapper::IsInterstitialLoaded(const std::string& key) { return Ask(kInterstitialAD, key); }
void AndroidWrapper::LoadRewardVideo(const std::string& key) { Queue(kRewardVideoAD, "Load", {key}); }
void AndroidWrapper::ShowRewardVideo(const std::string& key) { Queue(kRewardVideoAD, "Show", {key}); }
bool AndroidWrapper::IsRewardVideoLoaded(const std::string& key) { return Ask(kRewardVideoAD, key); }
void AndroidWrapper::LoadNativeBanner(const std::string& key) { Queue(kNativeBannerAd, "Load", {key}); }
void AndroidWrapper::ShowNativeBanner(const std::string& key, engine::Rect rect) {
    Queue(kNativeBannerAd, "Show", {key, MopubWrapper::ToJson(rect)});
}
bool AndroidWrapper::IsNativeBannerLoaded(const std::string& key) { return Ask(kNativeBannerAd, key); }
// Hiding the three native formats goes to the manager class under a method name per format, while
// the plain banner is hidden by its own class.
void AndroidWrapper::HideNativeBanner(const std::string& key) { Queue(kAdManager, "HideNativeBanner", {key}); }
void AndroidWrapper::LoadBanner(const std::string& key) { Queue(kBannerAD, "Load", {key}); }
void AndroidWrapper::ShowBanner(const std::string& key, engine::Rect rect) {
    Queue(kBannerAD, "Show", {key, MopubWrapper::ToJson(rect)});
}
bool AndroidWrapper::IsBannerLoaded(const std::string& key) { return Ask(kBannerAD, key); }
void AndroidWrapper::HideBanner(const std::string& key) { Queue(kBannerAD, "Hide", {key}); }
void AndroidWrapper::LoadNativeFull(const std::string& key) { Queue(kNativeVideoAd, "Load", {key}); }
void AndroidWrapper::ShowNativeFull(const std::string& key) {
    // Key and layout type travel as one argument joined by a bar, and no rectangle is sent.
    Queue(kNativeVideoAd, "Show", {key + "|" + ADDefine::FULL_LAYOUT_TYPE});
}
bool AndroidWrapper::IsNativeFullLoaded(const std::string& key) { return Ask(kNativeVideoAd, key); }
void AndroidWrapper::HideNativeFull(const std::string& key) { Queue(kAdManager, "HideNativeFull", {key}); }
void AndroidWrapper::SetMaxNativeFullClick(int value) { Queue(kNativeVideoAd, "SetMaxClickCnt", {value}); }
void AndroidWrapper::LoadNativeCard(const std::string& key) { Queue(kNativeCardAd, "Load", {key}); }
void AndroidWrapper::ShowNativeCard(const std::string& key, engine::Rect rect) {
    Queue(kNativeCardAd, "Show", {key, MopubWrapper::ToJson(rect)});
}
bool AndroidWrapper::IsNativeCardLoaded(const std::string& key) { return Ask(kNativeCardAd, key); }
void AndroidWrapper::HideNativeCard(const std::string& key) { Queue(kAdManager, "HideNativeCard", {key}); }
