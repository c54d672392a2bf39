/*
 * Fetches the remote number configuration, installs it and applies its switches.
 * RequestRemoteConfig builds the address, waits for the download and passes the body to OnSuccess,
 * which deciphers it when needed; ApplySwitches then sets up BlockManager and runs the trigger
 * hook. A failed download reaches ApplySwitches too, with the configuration already in force,
 * whereas an unreadable body ends the routine before it. The hook must be installed before that
 * point, or the login step is skipped.
 */
#include "backend/NumberHelper.h"

#include "analytics/AnalyticsTool.h"
#include "backend/BlockManager.h"
#include "backend/VeskoHttp.h"
#include "backend/protocol/AesUtil.h"
#include "backend/protocol/AppVersion.h"
#include "backend/protocol/VeskoDefine.h"
#include "config/NumberConfig.h"
#include "util/ComponentSingleton.h"
#include "util/GameUtil.h"

#include "engine/core/Log.h"
#include "engine/net/HttpClient.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string_view>
#include <utility>

namespace ThirdInnerSdk {
namespace {

constexpr const char* kProjectPlaceholder = "{ProjectName}";
// Only the special download path names the application; no flow uses it.
constexpr const char* kApplicationId = "com.corvan.vantlepuzzle";

// The downloads' HTTPS client, on an object of its own that outlives scene loads and goes before the engine.
class RemoteConfigHttp : public ComponentSingleton<RemoteConfigHttp> {
public:
    // Null before onAwake and after OnDestroy, so callers test it.
    engine::HttpClient* Client() { return client_.get(); }

protected:
    void onAwake() override { client_ = std::make_unique<engine::HttpClient>(GetEngine()); }
    void OnDestroy() override { client_.reset(); }

private:
    std::unique_ptr<engine::HttpClient> client_;
};

// Puts exactly one slash in when the left part has none at its end: "a" and "b" give "a/b", and so
// do "a/" and "b". An empty left part gives "/b".
std::string Join(std::string left, const std::string& right) {
    if (left.empty() || left.back() != '/') left += '/';
    return left + right;
}

// Unscaled time keeps the reported durations independent of the game's time scale. Without an
// engine it is 0.
float RealTimeNow() {
    engine::Engine* engine = engine::Engine::Current();
    return engine ? static_cast<float>(engine->UnscaledTime()) : 0.0f;
}

std::string Seconds(float seconds) { return GameUtil::Format("{0}", seconds); }

// The backend client follows the document: on exactly when blockAB is empty. Then the login, when needed.
void ApplySwitches() {
    const std::shared_ptr<corvan::NumberConfig> config = corvan::NumberConfig::Instance();
    // No configuration at all counts as on. Init goes before the trigger because BlockManager
    // sends nothing until isEnable is set.
    BlockManager::inst().Init(!config || config->blockAB.empty());
    if (const std::function<void()>& triggerInit = NumberHelper::TriggerInit()) triggerInit();
}

}  // namespace

std::function<void()>& NumberHelper::TriggerInit() {
    static std::function<void()> triggerInit;
    return triggerInit;
}

void NumberHelper::SetTriggerInit(std::function<void()> init) { TriggerInit() = std::move(init); }

NumberHelper& NumberHelper::Instance() {
    static NumberHelper helper;
    return helper;
}

std::string NumberHelper::RemoteConfigUrl() {
    const std::string root = VeskoHttp::Root();
    if (root.empty()) return {};
    // The placeholder stays in the result; RequestRemoteConfig puts the project name in its place
    // once the whole address is built.
    return Join(root, std::string("admin/main/") + kProjectPlaceholder + "/");
}

// With base "a/" and file "f.json" the plain form is "a/android/f.json"; the special form adds the
// application id and the version as two more folders.
std::string NumberHelper::GetDownloadURL(const std::string& filename, const std::string& baseUrl, bool hasSpecial) {
    std::string url = Join(baseUrl, GetPlatform());
    if (hasSpecial) {
        url = Join(url, kApplicationId);
        url = Join(url, GameUtil::Format("v{0}", std::string(ApplicationVersionText())));
    }
    return Join(url, filename);
}

engine::Routine NumberHelper::RequestRemoteConfig(std::function<void()>) {
    const float startTime = RealTimeNow();
    AnalyticsTool::inst().EventBuild("REMOTE_CONFIG_SEND");

    const std::string base = RemoteConfigUrl();
    std::string error;
    std::optional<std::string> reply;
    if (base.empty()) {
        error = "no backend root is configured";
    } else {
        // The time in milliseconds makes the address differ between downloads, so a cache keyed by
        // address does not answer with an older document.
        std::string url = GetDownloadURL(kConfigFileName, base, false) + "?" +
                          std::to_string(GameUtil::Time::GetMillisecondsByUtcNow());
        if (const std::size_t at = url.find(kProjectPlaceholder); at != std::string::npos)
            url.replace(at, std::string_view(kProjectPlaceholder).size(), ProjectName);
        engine::Log::Info("NumberHelper RequestRemoteConfig: " + url);
        RemoteConfigHttp* http = RemoteConfigHttp::GetSingleton();
        engine::HttpClient* client = http ? http->Client() : nullptr;
        if (!client) {
            error = "the game is quitting";
        } else {
            // Set for each download, so an override made since the last one takes effect.
            client->SetCaFile(VeskoHttp::CaFile());
            engine::HttpResult result = co_await client->Get(url, kTimeoutSeconds);
            // Success needs a finished transfer, no transport error and a status from 200 to 299.
            // A 404 with no transport error becomes the text "HTTP 404"; an error text from the
            // client is kept as it is.
            if (result.isDone && result.error.empty() && result.responseCode >= 200 && result.responseCode < 300)
                reply = std::move(result.text);
            else if (!result.error.empty())
                error = result.error;
            else
                error = GameUtil::Format("HTTP {0}", result.responseCode);
        }
    }

    if (reply) {
        if (!OnSuccess(startTime, *reply)) co_return;  // unreadable: the backend client stays as it was
    } else {
        engine::Log::Warning("NumberHelper RequestRemoteConfig failed: " + error);
        AnalyticsTool::inst().EventBuild("REMOTE_CONFIG_ERROR",
                                         {"message", error, "useTime", Seconds(RealTimeNow() - startTime)});
    }
    // Also reached after a failed download, so the backend client is set up and the login
    // attempted even when the network gave no document.
    ApplySwitches();
    // A routine waiting on this one goes on no earlier than the frame after the switches were
    // applied.
    co_await engine::NextFrame();
}

bool NumberHelper::OnSuccess(float startTime, const std::string& netInfo) {
    std::string text = netInfo;
    // The text itself decides: valid JSON is installed as served, and only text that fails this
    // check goes to the cipher.
    if (!nlohmann::json::accept(text)) {
        std::string cipherText = text;
        std::erase(cipherText, '"');
        std::optional<std::string> plain = AesUtil::decryptWithAES(VeskoDefine::KEY(), cipherText);
        if (!plain) {
            engine::Log::Error("NumberHelper: the remote configuration is neither JSON nor decipherable");
            return false;
        }
        text = std::move(*plain);
    }
    // Installed before the success event is built, and before the caller reads blockAB in
    // ApplySwitches.
    corvan::NumberConfig::Init(text);
    AnalyticsTool::inst().EventBuild("REMOTE_CONFIG_SUCCEED", {"useTime", Seconds(RealTimeNow() - startTime)});
    return true;
}

}  // namespace ThirdInnerSdk
