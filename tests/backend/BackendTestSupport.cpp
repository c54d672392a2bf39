/*
 * Runs the client's backend code in a test without a window, a player or the real data folder.
 * SetUp() points the process-wide services at a temporary folder and records tips and broadcasts;
 * a test then names its server with UseBackend() and steps the engine until the replies have come
 * in. What was sent is read back from the analytics log and the captured log lines. TearDown()
 * puts the shared settings back, since they outlive the fixture.
 */
#include "BackendTestSupport.h"

#include "backend/BlockManager.h"
#include "backend/UserSetting.h"
#include "backend/protocol/AesUtil.h"
#include "backend/protocol/VeskoDefine.h"
#include "config/SystemPrefs.h"
#include "engine/core/Paths.h"
#include "lang/PlayerTips.h"

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

namespace backendtest {

using ThirdInnerSdk::DesktopAnalyticsLog;
using ThirdInnerSdk::VeskoHttp;

void BackendClientTest::SetUp() {
    // Comes before the preferences are reloaded and the engine is made, so that both find the
    // temporary folder.
    engine::Paths::SetOverride(dataDir.Path());
    engine::Log::SetStderrLevel(engine::LogLevel::Warning);
    DesktopAnalyticsLog::Instance().Clear();
    PlayerTips::SetTipSink([this](const std::string& text, float) { tips.push_back(text); });
    // The token in memory only; the store follows this test's data folder.
    UserSetting::token.clear();
    SystemPrefs::Instance().Reload();
    engine = std::make_unique<engine::Engine>();
    engine->SetRenderingEnabled(false);
    // Each listener captures its own op by value and is kept with it, because TearDown() needs the
    // same pair to remove it.
    for (OPERATION op : ThirdInnerSdk::kAllOperations) {
        UI::Message::Listener listener([this, op](const std::any& payload) { broadcasts.push_back({op, payload}); });
        UI::Message::AddListener(op, listener);
        listeners_.emplace_back(op, listener);
    }
    VeskoHttp::GetSingleton()->Init();
}

void BackendClientTest::TearDown() {
    // The listeners hold a pointer to this fixture, so they must be gone before it is destroyed.
    for (auto& [op, listener] : listeners_) UI::Message::RemoveListener(op, listener);
    engine.reset();
    ThirdInnerSdk::VeskoDefine::Set(ThirdInnerSdk::VeskoSettings{});
    VeskoHttp::SetRootOverride("");
    VeskoHttp::SetCaFileOverride("");
    VeskoHttp::SetTimeoutSeconds(VeskoHttp::kTimeoutSeconds);
    BlockManager::inst().isEnable = false;
    PlayerTips::SetTipSink(nullptr);
    UserSetting::token.clear();
    SystemPrefs::Instance().Reload();
    engine::Paths::SetOverride({});
    engine::Log::SetStderrLevel(engine::LogLevel::Info);
}

// Without a caFile the development certificate authority is used; a test passes another one to
// change what the client accepts.
void BackendClientTest::UseBackend(const std::string& root, const std::filesystem::path& caFile) {
    ThirdInnerSdk::VeskoSettings settings;
    settings.root = root;
    settings.caFile = (caFile.empty() ? testsupport::DevCerts() / "ca.pem" : caFile).string();
    settings.KEY = testsupport::kKey;
    settings.IV = testsupport::kIv;
    ThirdInnerSdk::VeskoDefine::Set(settings);
}

// The condition is tested before the first frame, so one that already holds costs nothing. The
// limit is real time, while each step advances the engine by 1/60 second; the short sleep gives
// network threads room to work.
bool BackendClientTest::StepUntil(const std::function<bool()>& done, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        engine->Step(1.0f / 60.0f);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// count is the total since the list was last empty, not the number of new ones. The extra frames
// let surplus broadcasts arrive, so a test can check for an exact count afterwards.
bool BackendClientTest::StepUntilBroadcasts(std::size_t count) {
    const bool reached = StepUntil([&] { return broadcasts.size() >= count; });
    StepFrames(5);
    return reached;
}

void BackendClientTest::StepFrames(int frames) {
    for (int i = 0; i < frames; ++i) {
        engine->Step(1.0f / 60.0f);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

std::vector<Event> BackendClientTest::Events() {
    std::vector<Event> events;
    // Only one service's event calls are kept, so records of other calls do not disturb the
    // counts.
    for (const ThirdInnerSdk::SentAnalytics& sent : DesktopAnalyticsLog::Instance().Sent())
        if (sent.service == "UMeng" && sent.call == "onEvent") events.push_back({sent.event, sent.params});
    return events;
}

std::vector<std::string> BackendClientTest::EventNames() {
    std::vector<std::string> names;
    for (const Event& event : Events()) names.push_back(event.name);
    return names;
}

// Returns the first match; a missing event throws, which fails the test with the name in the
// message.
Event BackendClientTest::EventNamed(const std::string& name) {
    for (const Event& event : Events())
        if (event.name == name) return event;
    throw std::runtime_error("no analytics event " + name);
}

std::string BackendClientTest::EverythingLoggedOrReported() const {
    std::string all;
    for (const engine::LogLine& line : log.Lines()) all += line.text + "\n";
    for (const ThirdInnerSdk::SentAnalytics& sent : DesktopAnalyticsLog::Instance().Sent()) {
        all += sent.event + " " + sent.label + " " + sent.account + "\n";
        for (const auto& [key, value] : sent.params) all += key + "=" + value + "\n";
    }
    // The log's file is searched as well as its memory. If it does not exist, nothing is added.
    std::ifstream file(dataDir.Path() / DesktopAnalyticsLog::kFileName);
    std::stringstream text;
    text << file.rdbuf();
    all += text.str();
    for (const std::string& tip : tips) all += tip + "\n";
    return all;
}

std::string BackendClientTest::Enciphered(const std::string& plain) {
    return ThirdInnerSdk::AesUtil::encryptWithAES(testsupport::kKey, testsupport::kIv, plain).value();
}

}  // namespace backendtest
