#pragma once
// The context stack's toast entry points, as far as the game needs them today: the network-error toast.
// The stack itself (push, pop, views) comes with the UI framework, which will route toasts to the real toast
// view through SetTipSink; callers keep calling HintNetError. Main thread only.

#include <functional>
#include <string>
#include <vector>

namespace UI {

class ContextManager {
public:
    // Where a toast goes: its text and how long it shows, in seconds.
    using TipSink = std::function<void(const std::string& content, float duration)>;

    static constexpr const char* kNetErrorText = "网络异常";
    static constexpr float kNetErrorSeconds = 2.0f;

    // The network-error toast: "网络异常", followed by ":" and `msg` when `msg` is not empty, for 2 seconds.
    static void HintNetError(const std::string& msg);

    // Replaces where toasts go; an empty sink restores the default, which logs the toast as information and
    // keeps its text (RecordedTips).
    static void SetTipSink(TipSink sink);
    // Toast texts the default sink received, oldest first (tests).
    static std::vector<std::string> RecordedTips();
    static void ClearRecordedTips();
};

}  // namespace UI
