#pragma once
// Toasts asked for by the subsystems below the UI (ads, backend). The UI installs its toast view as the shower;
// until it does (code tested without views) a toast is only logged.

#include <functional>
#include <string>
#include <vector>

namespace PlayerTips {

// Shows `content` (a text key or ready text) for `duration` seconds.
using Shower = std::function<void(const std::string& content, float duration)>;

// The UI's toast; an empty one goes back to logging.
void InstallShower(Shower shower);
// A toast of `content` for `duration` seconds through the installed shower.
void Push(const std::string& content, float duration);

inline constexpr const char* kNetErrorText = "网络异常";
inline constexpr float kNetErrorSeconds = 2.0f;
// The network-failure toast for 2 s: "网络异常" (looked up as a text), then ":" and `msg` when it is not empty.
void HintNetError(const std::string& msg);

// Sends HintNetError's toasts to `sink` instead of the shower (for code tested without views); an empty sink goes
// back to the shower.
void SetTipSink(Shower sink);
// The texts HintNetError has shown so far, oldest first, wherever they went (tests).
std::vector<std::string> RecordedTips();
void ClearRecordedTips();

}  // namespace PlayerTips
