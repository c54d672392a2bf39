/*
 * Stands between the format managers and the chosen ad implementation, in both directions. Init
 * must come first: it builds the implementation, to which load, show and hide calls are then
 * forwarded. On the way back, ReceiveMessage finds the callback by name, the callback parses the
 * JSON through Receive, and the listener for that format gets the unit id plus an error text or
 * reward result where there is one. Native calls are first sorted by key into card, full or
 * banner.
 */
#include "ads/MopubWrapper.h"

#include "ads/AndroidWrapper.h"
#include "ads/DefaultWrapper.h"
#include "config/ADDefine.h"
#include "engine/core/Log.h"
#include "util/GameUtil.h"

#include <nlohmann/json.hpp>

#include <cctype>
#include <cmath>
#include <stdexcept>
#include <unordered_map>

namespace {
// Android applies unless SetWrapperKind is called. Only Init reads the choice to build something,
// so a change after Init takes effect at the next Init.
AdWrapperKind& Kind() {
    static AdWrapperKind kind = AdWrapperKind::Android;
    return kind;
}

// The string member `key` of the message; throws when the message is no object or the member is missing or
// not a string, as the companion layer never sends such a message.
std::string Member(const nlohmann::json& message, const char* key) {
    if (!message.is_object()) throw std::invalid_argument("the callback message is not a JSON object");
    auto found = message.find(key);
    // Numbers and booleans are refused too: {"unitId":5} throws just as an absent unitId does.
    if (found == message.end() || !found->is_string())
        throw std::invalid_argument(std::string("the callback message has no text \"") + key + "\"");
    return found->get<std::string>();
}

bool IsTrueText(std::string text) {
    // Case is ignored, so "True" and "true" both count. The cast to unsigned char is needed
    // because tolower is undefined for negative char values other than EOF.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (text == "true") return true;
    if (text == "false") return false;
    // Any other text, the empty one included, throws, so a reward is neither granted nor refused
    // on a guess.
    throw std::invalid_argument("\"isRewarded\" is neither true nor false");
}

// Parses `json` and hands it on; a broken message is logged and goes no further.
template <class Handle>
void Receive(const char* method, const std::string& json, Handle&& handle) {
    // The guard spans the handler as well as the parsing, so a standard exception thrown by a
    // listener is also logged here as a dropped callback and does not reach the sender.
    try {
        handle(nlohmann::json::parse(json));
    } catch (const std::exception& error) {
        engine::Log::Error(std::string("MopubWrapper ") + method + ": callback dropped: " + error.what());
    }
}

// Rounds to a whole number; under the default rounding mode halves go to the even neighbour, so
// 2.5 gives "2" and 3.5 gives "4".
std::string RoundedText(float value) { return std::to_string(static_cast<long long>(std::nearbyint(value))); }
}  // namespace

void MopubWrapper::SetWrapperKind(AdWrapperKind kind) { Kind() = kind; }
AdWrapperKind MopubWrapper::GetWrapperKind() { return Kind(); }

// The Java bridge is fetched here once and kept by the wrapper, so it has to be installed before
// this runs; one installed later is not picked up. Calling Init again replaces the implementation.
void MopubWrapper::Init() {
    if (Kind() == AdWrapperKind::Default)
        wrapper_ = std::make_unique<DefaultWrapper>();
    else
        wrapper_ = std::make_unique<AndroidWrapper>(JavaBridge::Current());
    // App key and app id go as a single text with a bar between them, since Init takes one
    // argument.
    wrapper_->Init(ADDefine::AD_APPKEY + "|" + ADDefine::AD_APPID);
}

// ---- game -> implementation ----

#define FORWARD(call)                                                                             \
    do {                                                                                          \
        if (!wrapper_) throw std::logic_error("MopubWrapper is used before Init");              \
        wrapper_->call;                                                                           \
    } while (false)

// The forwarded commands throw before Init, whereas the loaded questions below simply answer
// false.
void MopubWrapper::LoadBanner(const std::string& key) { FORWARD(LoadBanner(key)); }
void MopubWrapper::ShowBanner(const std::string& key, engine::Rect rect) { FORWARD(ShowBanner(key, rect)); }
void MopubWrapper::HideBanner(const std::string& key) { FORWARD(HideBanner(key)); }
bool MopubWrapper::IsBannerLoaded(const std::string& key) { return wrapper_ && wrapper_->IsBannerLoaded(key); }
void MopubWrapper::LoadInterstitial(const std::string& key) { FORWARD(LoadInterstitial(key)); }
void MopubWrapper::ShowInterstitial(const std::string& key) { FORWARD(ShowInterstitial(key)); }
bool MopubWrapper::IsInterstitialLoaded(const std::string& key) {
    return wrapper_ && wrapper_->IsInterstitialLoaded(key);
}
void MopubWrapper::LoadReward(const std::string& key) { FORWARD(LoadRewardVideo(key)); }
void MopubWrapper::ShowReward(const std::string& key) { FORWARD(ShowRewardVideo(key)); }
bool MopubWrapper::IsRewardLoaded(const std::string& key) { return wrapper_ && wrapper_->IsRewardVideoLoaded(key); }
void MopubWrapper::SetMaxNativeFullClick(int value) { FORWARD(SetMaxNativeFullClick(value)); }

// A key that matches none of the three native units does nothing, and does so even before Init,
// because the check for an implementation sits inside each FORWARD.
void MopubWrapper::LoadNative(const std::string& key) {
    // The do-while form of FORWARD makes each use a single statement, which is what lets the else
    // branches follow its semicolon.
    if (key == ADDefine::AD_UNIT_NATIVE_CARD) FORWARD(LoadNativeCard(key));
    else if (key == ADDefine::AD_UNIT_NATIVE_FULL) FORWARD(LoadNativeFull(key));
    else if (key == ADDefine::AD_UNIT_NATIVE_BANNER) FORWARD(LoadNativeBanner(key));
}

void MopubWrapper::ShowNative(const std::string& key, engine::Vector2 rootPos, engine::Vector2 rootSize) {
    // Position and size are passed on unscaled, so the caller must already supply screen pixels
    // with a top-left origin.
    const engine::Rect rect{rootPos.x, rootPos.y, rootSize.x, rootSize.y};
    // The full format has no use for the rectangle; only card and banner receive it.
    if (key == ADDefine::AD_UNIT_NATIVE_CARD) FORWARD(ShowNativeCard(key, rect));
    else if (key == ADDefine::AD_UNIT_NATIVE_FULL) FORWARD(ShowNativeFull(key));
    else if (key == ADDefine::AD_UNIT_NATIVE_BANNER) FORWARD(ShowNativeBanner(key, rect));
}

void MopubWrapper::HideNative(const std::string& key) {
    if (key == ADDefine::AD_UNIT_NATIVE_CARD) FORWARD(HideNativeCard(key));
    else if (key == ADDefine::AD_UNIT_NATIVE_FULL) FORWARD(HideNativeFull(key));
    else if (key == ADDefine::AD_UNIT_NATIVE_BANNER) FORWARD(HideNativeBanner(key));
}

bool MopubWrapper::IsNativeLoaded(const std::string& key) {
    // Unlike the commands, this calls the implementation without FORWARD, so it needs its own test
    // for one.
    if (!wrapper_) return false;
    if (key == ADDefine::AD_UNIT_NATIVE_CARD) return wrapper_->IsNativeCardLoaded(key);
    if (key == ADDefine::AD_UNIT_NATIVE_FULL) return wrapper_->IsNativeFullLoaded(key);
    if (key == ADDefine::AD_UNIT_NATIVE_BANNER) return wrapper_->IsNativeBannerLoaded(key);
    return false;
}
#undef FORWARD

void MopubWrapper::SetNativeListener(const std::string&, NativeAdListener* listener) {
    // The first non-null listener stays for all native units: the unit name is not looked at, and
    // later registrations change nothing.
    if (!_nativeAdListener) _nativeAdListener = listener;
}

std::string MopubWrapper::ToJson(engine::Rect rect) {
    // Keys and values alternate in the list, and the numbers travel as text. A rectangle at 10.4,
    // 20.6 sized 300 by 250 gives posX "10", posY "21", sizeX "300" and sizeY "250".
    return GameUtil::ConvertKeyValue2Json({"posX", RoundedText(rect.x), "posY", RoundedText(rect.y), "sizeX",
                                           RoundedText(rect.width), "sizeY", RoundedText(rect.height)});
}

// ---- companion layer -> game ----

void MopubWrapper::OnInitFinish(const std::string& json) { engine::Log::Info("Mopub Init Result:" + json); }

// Defines a callback whose message carries only a unit id. The id is read before the listener is
// tested, so a malformed message is logged even when nobody listens.
#define UNIT_CALLBACK(Name, listener, Call)                                                        \
    void MopubWrapper::Name(const std::string& json) {                                             \
        Receive(#Name, json, [this](const nlohmann::json& message) {                               \
            const std::string unitId = Member(message, "unitId");                                  \
            if (listener) listener->Call(unitId);                                                  \
        });                                                                                        \
    }
// Same, for failures: errorMsg must be present as text as well, or the listener does not hear of
// the failure at all.
#define FAIL_CALLBACK(Name, listener, Call)                                                        \
    void MopubWrapper::Name(const std::string& json) {                                             \
        Receive(#Name, json, [this](const nlohmann::json& message) {                               \
            const std::string unitId = Member(message, "unitId");                                  \
            const std::string errorMsg = Member(message, "errorMsg");                              \
            if (listener) listener->Call(unitId, errorMsg);                                        \
        });                                                                                        \
    }

// Each line names the callback, the listener field and the listener's method. The native callbacks
// start with a small letter here but call listener methods that start with a capital.
UNIT_CALLBACK(OnBannerLoad, _BannerListener, OnBannerLoad)
FAIL_CALLBACK(OnBannerFail, _BannerListener, OnBannerFail)
UNIT_CALLBACK(OnBannerImpression, _BannerListener, OnBannerImpression)
UNIT_CALLBACK(OnBannerClick, _BannerListener, OnBannerClick)
UNIT_CALLBACK(OnBannerClose, _BannerListener, OnBannerClose)
UNIT_CALLBACK(OnInterstitialLoad, _interstitialListener, OnInterstitialLoad)
FAIL_CALLBACK(OnInterstitialFail, _interstitialListener, OnInterstitialFail)
UNIT_CALLBACK(OnInterstitialImpression, _interstitialListener, OnInterstitialImpression)
UNIT_CALLBACK(OnInterstitialClick, _interstitialListener, OnInterstitialClick)
UNIT_CALLBACK(OnInterstitialClose, _interstitialListener, OnInterstitialClose)
UNIT_CALLBACK(OnRewardAdLoad, _rewardAdListener, OnRewardAdLoad)
FAIL_CALLBACK(OnRewardAdFail, _rewardAdListener, OnRewardAdFail)
UNIT_CALLBACK(OnRewardAdImpression, _rewardAdListener, OnRewardAdImpression)
UNIT_CALLBACK(OnRewardAdClick, _rewardAdListener, OnRewardAdClick)
UNIT_CALLBACK(onNativeLoad, _nativeAdListener, OnNativeLoad)
FAIL_CALLBACK(onNativeFail, _nativeAdListener, OnNativeFail)
UNIT_CALLBACK(onNativeImpression, _nativeAdListener, OnNativeImpression)
UNIT_CALLBACK(onNativeClick, _nativeAdListener, OnNativeClick)
UNIT_CALLBACK(onNativeClose, _nativeAdListener, OnNativeClose)
#undef UNIT_CALLBACK
#undef FAIL_CALLBACK

void MopubWrapper::OnRewardAdClose(const std::string& json) {
    // Written out by hand because it carries a reward result besides the unit id. Both fields are
    // checked before the listener is called, so a bad isRewarded drops the whole close and the
    // listener sees neither close nor reward.
    Receive("OnRewardAdClose", json, [this](const nlohmann::json& message) {
        const std::string unitId = Member(message, "unitId");
        const bool isRewarded = IsTrueText(Member(message, "isRewarded"));
        if (_rewardAdListener) _rewardAdListener->OnRewardAdClose(unitId, isRewarded);
    });
}

bool MopubWrapper::ReceiveMessage(const std::string& method, const std::string& json) {
    using Method = void (MopubWrapper::*)(const std::string&);
    // Built once, at the first message. Names match exactly, including case, so a new callback
    // needs an entry here under the very spelling the companion sends.
    static const std::unordered_map<std::string, Method> kMethods = {
        {"OnInitFinish", &MopubWrapper::OnInitFinish},
        {"OnBannerLoad", &MopubWrapper::OnBannerLoad},
        {"OnBannerFail", &MopubWrapper::OnBannerFail},
        {"OnBannerImpression", &MopubWrapper::OnBannerImpression},
        {"OnBannerClick", &MopubWrapper::OnBannerClick},
        {"OnBannerClose", &MopubWrapper::OnBannerClose},
        {"OnInterstitialLoad", &MopubWrapper::OnInterstitialLoad},
        {"OnInterstitialFail", &MopubWrapper::OnInterstitialFail},
        {"OnInterstitialImpression", &MopubWrapper::OnInterstitialImpression},
        {"OnInterstitialClick", &MopubWrapper::OnInterstitialClick},
        {"OnInterstitialClose", &MopubWrapper::OnInterstitialClose},
        {"OnRewardAdLoad", &MopubWrapper::OnRewardAdLoad},
        {"OnRewardAdFail", &MopubWrapper::OnRewardAdFail},
        {"OnRewardAdImpression", &MopubWrapper::OnRewardAdImpression},
        {"OnRewardAdClick", &MopubWrapper::OnRewardAdClick},
        {"OnRewardAdClose", &MopubWrapper::OnRewardAdClose},
        {"onNativeLoad", &MopubWrapper::onNativeLoad},
        {"onNativeFail", &MopubWrapper::onNativeFail},
        {"onNativeImpression", &MopubWrapper::onNativeImpression},
        {"onNativeClick", &MopubWrapper::onNativeClick},
        {"onNativeClose", &MopubWrapper::onNativeClose},
    };
    auto found = kMethods.find(method);
    // False lets the sender try the object's next receiver and, if none accepts, log the message
    // as dropped.
    if (found == kMethods.end()) return false;
    (this->*found->second)(json);
    // True means the method exists, not that the message was good: one that Receive rejected has
    // already been logged there and still counts as taken.
    return true;
}
