#pragma once
// NumberHelper: downloads the number configuration document at launch, installs it, then switches the backend
// client on or off and starts the player-account login (the red-packet trigger's Init).
//
//   co_await ThirdInnerSdk::NumberHelper::RequestRemoteConfig([] {});   // the launch waits for it
//   StartRoutine(ThirdInnerSdk::NumberHelper::RequestRemoteConfig([] {}));  // the resume handler does not
//
// The document lives at <backend root>admin/main/VantlePuzzle/android/android_config.json and may be served
// plain or enciphered with the backend key. Without a backend root the download fails at once; a failed or
// timed-out download keeps the configuration as it was. Main thread only.

#include "engine/core/Routine.h"

#include <functional>
#include <string>

namespace ThirdInnerSdk {

class NumberHelper {
public:
    static constexpr const char* ProjectName = "VantlePuzzle";
    static constexpr const char* kConfigFileName = "android_config.json";
    static constexpr const char* kPlatform = "android";
    static constexpr double kTimeoutSeconds = 10.0;

    static NumberHelper& Instance();
    // The red-packet trigger's Init, run once the document's switches are applied. The trigger sits above the
    // backend, so the launch installs it.
    static void SetTriggerInit(std::function<void()> init);
    static std::function<void()>& TriggerInit();

    // The backend root + "admin/main/{ProjectName}/", placeholder kept; "" without a root.
    static std::string RemoteConfigUrl();

    // The download routine; run it on an owner (StartRoutine, or co_await it inside another routine).
    // `callback` is accepted and never called.
    static engine::Routine RequestRemoteConfig(std::function<void()> callback);
    // Installs a downloaded document: plain JSON as it is, anything else deciphered first. False (error logged,
    // nothing installed) when it is neither JSON nor decipherable.
    static bool OnSuccess(float startTime, const std::string& netInfo);
    // `baseUrl`/android/`filename`; with `hasSpecial`, `baseUrl`/android/<application id>/v<version>/`filename`.
    static std::string GetDownloadURL(const std::string& filename, const std::string& baseUrl, bool hasSpecial);
    static std::string GetPlatform() { return kPlatform; }

private:
    NumberHelper() = default;
};

}  // namespace ThirdInnerSdk
