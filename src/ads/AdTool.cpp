#include "ads/AdTool.h"

#include "engine/core/Log.h"
#include "lang/PlayerTips.h"
#include "bus/Message.h"
#include "bus/MsgType.h"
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

bool AdTool::IsRewardAvaiable(bool isTip) {
    bool ready = false;
    if (rewardPresenter_.isReady) ready = GameUtil::TryCatchAction<bool>(rewardPresenter_.isReady);
    Log(std::string("RewardVideo IsAvaiable") + (ready ? "True" : "False"), "-");
    if (!ready && isTip) PlayerTips::Push(kVideoLoadingTip, 2.0f);
    return ready;
}

bool AdTool::ShowVideo(const std::string& source, Action onReward, Action onClosedOrFail, bool isResume) {
    Log("RewardVideo Show", source);
    if (!IsRewardAvaiable(true) || !rewardPresenter_.show) return false;
    SetIsShowing(true);
    UI::Message::Send(UI::MsgType::GAME_PLAY_STATE, UI::MsgSubType::GAME_PAUSE);
    auto rewarded = [source, onReward = std::move(onReward)](bool isReward) {
        if (!isReward || !onReward) return;
        Log("Reward OnReward", source);
        GameUtil::TryCatchAction(onReward);
    };
    auto closed = [this, source, isResume, onClosedOrFail = std::move(onClosedOrFail)] {
        if (isResume) UI::Message::Send(UI::MsgType::GAME_PLAY_STATE, UI::MsgSubType::GAME_RESUME);
        SetIsShowing(false);
        if (!onClosedOrFail) return;
        Log("Reward onClosedOrFail", source);
        GameUtil::TryCatchAction(onClosedOrFail);
    };
    rewardPresenter_.show(source, std::move(rewarded), std::move(closed));
    return true;
}
