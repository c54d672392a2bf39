#include "ads/AdTool.h"

#include "engine/core/Log.h"
#include "util/GameUtil.h"

#include <memory>
#include <utility>

void AdTool::Log(const std::string& tag, const std::string& source) {
    engine::Log::Info(GameUtil::Format("AdTool tag:{0} , source:{1}.", tag, source));
}

void AdTool::RequestDefault(const std::string& source) { Log("RequestDefault", source); }

void AdTool::RequestIntDefault(const std::string& source) { Log("RequestIntDefault", source); }

void AdTool::SetIsShowing(bool value) {
    _isShowing = value;
    engine::Log::Info(std::string("Corvan set IsShowing:") + (value ? "True" : "False"));
}

void AdTool::ShowIntAd(corvan::AdConfig::IntType intType, const std::string& source, Action onClose, Action onShow) {
    Log("ShowIntAd", source);
    // onClose must run exactly once, whatever the presenter does with its copy.
    auto pending = std::make_shared<Action>(std::move(onClose));
    auto closeOnce = [this, pending] {
        if (_isShowing) SetIsShowing(false);
        Action close = std::exchange(*pending, {});
        if (close) GameUtil::TryCatchAction(close);
    };
    auto showing = [this, onShow = std::move(onShow)] {
        SetIsShowing(true);
        if (onShow) GameUtil::TryCatchAction(onShow);
    };
    if (presenter_ && presenter_(intType, source, closeOnce, showing)) return;
    Log("ShowIntAd none ready", source);
    closeOnce();
}
