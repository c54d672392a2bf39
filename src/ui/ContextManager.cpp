#include "ui/ContextManager.h"

#include "engine/core/Log.h"

namespace UI {
namespace {

std::vector<std::string>& Recorded() {
    static std::vector<std::string> tips;
    return tips;
}

void DefaultSink(const std::string& content, float /*duration*/) {
    engine::Log::Info("Tip: " + content);
    Recorded().push_back(content);
}

ContextManager::TipSink& Sink() {
    static ContextManager::TipSink sink = &DefaultSink;
    return sink;
}

}  // namespace

void ContextManager::HintNetError(const std::string& msg) {
    std::string text = kNetErrorText;
    if (!msg.empty()) text += ":" + msg;
    Sink()(text, kNetErrorSeconds);
}

void ContextManager::SetTipSink(TipSink sink) { Sink() = sink ? std::move(sink) : TipSink(&DefaultSink); }

std::vector<std::string> ContextManager::RecordedTips() { return Recorded(); }

void ContextManager::ClearRecordedTips() { Recorded().clear(); }

}  // namespace UI
