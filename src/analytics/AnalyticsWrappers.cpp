/*
 * Adapts one game event to four vendor SDKs, each with its own rule. UMeng and TalkingData turn
 * the parameters into text and, for ad events, append a type derived from the ad unit to the name;
 * ReYun reacts to a single event name, and AppsFlyer just logs. Services are fetched at the time
 * of each call, so a replacement takes effect with the next event.
 */
#include "analytics/AnalyticsWrappers.h"

#include "config/ADDefine.h"
#include "analytics/AnalyticsServices.h"
#include "analytics/AnalyticsSettings.h"
#include "engine/core/Log.h"
#include "util/GameUtil.h"

namespace ThirdInnerSdk {
namespace {

constexpr const char* kAdEventMark = "AD_";
constexpr const char* kAdUnitKey = "adunit";

// The mark may stand anywhere in the name, as in SHOW_AD_END, not just at its start.
bool IsAdEvent(const std::string& name) { return name.find(kAdEventMark) != std::string::npos; }

}  // namespace

// ---- UMeng -----------------------------------------------------------------------------------------------------

void UMengSDK::Init() {
    engine::Log::Info("UMengSDK Inited");
    const std::string key = AnalyticsSettings::UMENG_APPKEY();
    if (key.empty()) {
        engine::Log::Warning("UMengSDK: no UMENG_APPKEY is configured; UMeng is not started");
        return;
    }
    const AnalyticsServices& services = GetAnalyticsServices();
    services.umeng->Init(key, kChannel);
    services.umeng->SetLogEnabled(true);
}

void UMengSDK::SendAnalyticsEvent(const std::string& name, const AnalyticsParams* params) {
    AnalyticsTexts texts = analytics_text::Texts(params);
    // A text of 255 units goes out whole, while one of 256 is cut to 200, or to 199 when a
    // surrogate pair would straddle the limit.
    for (auto& [key, text] : texts)
        if (analytics_text::Utf16Length(text) >= kCutFrom) text = analytics_text::Utf16Prefix(text, kCutTo);
    std::string eventName = name;
    // An ad event without an adunit entry keeps its plain name.
    if (IsAdEvent(eventName))
        if (auto unit = texts.find(kAdUnitKey); unit != texts.end()) eventName += ADDefine::GetAdType(unit->second);
    engine::Log::Info("UMengSDK SendAnalyticsEvent : " + eventName);
    const AnalyticsServices& services = GetAnalyticsServices();
    // A null map and an empty one both end up as the call without parameters.
    if (!texts.empty())
        services.umeng->OnEvent(eventName, texts);
    else
        services.umeng->OnEvent(eventName);
}

// ---- TalkingData -----------------------------------------------------------------------------------------------

std::string TKDataSDK::GetAdType(const std::string& unitId) {
    // Two units share INT_NORMAL, so the event name does not tell them apart. An id that matches
    // nothing gives NONE, which is appended too: AD_SHOW becomes AD_SHOWNONE.
    if (unitId == ADDefine::AD_UNIT_INT_NORMAL || unitId == ADDefine::AD_UNIT_INT_RESUME) return "INT_NORMAL";
    if (unitId == ADDefine::AD_UNIT_REWARD) return "REWARD";
    if (unitId == ADDefine::AD_UNIT_NATIVE_BANNER) return "NATIVE_BANNER";
    if (unitId == ADDefine::AD_UNIT_NATIVE_CARD) return "NATIVE_BIGCARD";
    return "NONE";
}

void TKDataSDK::SendAnalyticsEvent(const std::string& name, const AnalyticsParams* params) {
    engine::Log::Info("TKData SendAnalyticsEvent: " + name);
    AnalyticsTexts texts = analytics_text::Texts(params);
    std::string eventName = name;
    if (IsAdEvent(eventName))
        if (auto unit = texts.find(kAdUnitKey); unit != texts.end()) eventName += GetAdType(unit->second);
    // Unlike UMeng, TalkingData gets the texts uncut, and an empty map is still passed along.
    GetAnalyticsServices().talkingData->OnEvent(eventName, eventName, texts);
}

void TKDataSDK::OnPause() { GetAnalyticsServices().talkingData->OnPause(); }

// ---- ReYun and AppsFlyer ---------------------------------------------------------------------------------------

void ReYunSDK::SendAnalyticsEvent(const std::string& name, const AnalyticsParams* /*params*/) {
    engine::Log::Info("ReYunSDK SendAnalyticsEvent: " + name);
    // No state is kept here, so each occurrence of the event registers again.
    if (name == kRegisterEvent) GetAnalyticsServices().reYun->Register(GameUtil::GetDeviceIdfa());
}

void AppsflyerSDK::SendAnalyticsEvent(const std::string& name, const AnalyticsParams* /*params*/) {
    engine::Log::Info("AppsflyerSDK SendAnalyticsEvent: " + name);
}

}  // namespace ThirdInnerSdk
