#include "ui/DialogContext.h"

#include "ui/GameFlow.h"
#include "ui/ContextManager.h"
#include "bus/Message.h"
#include "bus/MsgType.h"

#include <memory>
#include <utility>

namespace UI {

void DialogContext::PushExitAffirm(const std::string& source, Action okAction) {
    Message::Send(MsgType::GAME_PLAY_STATE, MsgSubType::GAME_PAUSE);
    isOpenExit = true;
    auto confirm = [source, okAction = std::move(okAction)] {
        Message::Send(MsgType::GAME_PLAY_STATE, MsgSubType::GAME_RESUME);
        isOpenExit = false;
        if (GameFlow* flow = GameFlow::Installed()) flow->ToHome(source, 0.0f);
        if (okAction) okAction();
    };
    auto stay = [] {
        isOpenExit = false;
        Message::Send(MsgType::GAME_PLAY_STATE, MsgSubType::GAME_RESUME);
    };
    auto dialog = std::make_shared<DialogContext>("LB_DIALOG_EXITAFFIRM_TITLE", "LB_DIALOG_EXITAFFIRM_CONTEXT",
                                                  std::move(confirm), std::move(stay), true, &UIType::ExitAffirmView);
    dialog->okText = "LB_DIALOG_EXITAFFIRM_BTN_OK";
    dialog->centerText = "LB_DIALOG_EXITAFFIRM_BTN_CENTER";
    dialog->hasCloseBtn = false;
    dialog->isExitAnimCall = false;
    dialog->isNoHideAnim = true;
    const std::shared_ptr<DialogContext> pushed = dialog;
    ContextManager::PushContext(std::move(dialog), true);
    // A dialog of the same class on top re-enters instead and this one is dropped: then nothing asks, so play
    // and the back key must not stay held for an answer that cannot come.
    if (ContextManager::Instance().PeekOrNull() != pushed) {
        isOpenExit = false;
        Message::Send(MsgType::GAME_PLAY_STATE, MsgSubType::GAME_RESUME);
    }
}

}  // namespace UI
