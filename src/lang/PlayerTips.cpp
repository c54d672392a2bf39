/*
 * Delivers short on-screen tips for code that has no view of its own. Push goes to the installed
 * shower or, without one, to the log. HintNetError prefers the sink and falls back to Push.
 */
#include "lang/PlayerTips.h"

#include "engine/core/Log.h"
#include "lang/LangProxy.h"

#include <utility>

namespace PlayerTips {

namespace {
struct Installed {
    Shower shower;
    Shower sink;
    std::vector<std::string> recorded;
};

Installed& State() {
    static Installed state;
    return state;
}
}  // namespace

void InstallShower(Shower shower) { State().shower = std::move(shower); }

void Push(const std::string& content, float duration) {
    if (const Shower& shower = State().shower) {
        shower(content, duration);
        return;
    }
    engine::Log::Info("tip: " + content);
}

void HintNetError(const std::string& msg) {
    std::string text = LangProxy::Instance().getText(kNetErrorText);
    if (!msg.empty()) text += ":" + msg;
    // Recorded before delivery, so the text is kept whichever way it goes. A msg of "timeout" adds
    // ":timeout" to the looked-up text.
    State().recorded.push_back(text);
    if (const Shower& sink = State().sink) {
        sink(text, kNetErrorSeconds);
        return;
    }
    Push(text, kNetErrorSeconds);
}

void SetTipSink(Shower sink) { State().sink = std::move(sink); }

std::vector<std::string> RecordedTips() { return State().recorded; }

void ClearRecordedTips() { State().recorded.clear(); }

}  // namespace PlayerTips
