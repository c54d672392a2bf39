#include "game/CompetedMergeView.h"

#include "game/GameDialogContexts.h"

#include "bus/Message.h"
#include "bus/MsgType.h"

#include "engine/ui/Image.h"

#include <memory>

void CompetedMergeView::OnEnter(ContextPtr context) {
    const auto image = std::dynamic_pointer_cast<CompetedMergeContext>(context);
    showingImage_ = image != nullptr;
    if (!showingImage_) {
        DialogView::OnEnter(context);
        return;
    }
    AnimateView::OnEnter(context);
    SetActive(true);
    PlayAnimation("OnEnter", -1, 0.0f);
    if (engine::Image* picture = img.Get()) picture->SetSprite(image->sprite);
    UI::Message::Send(UI::MsgType::GAME_PLAY_STATE, UI::MsgSubType::GAME_PAUSE);
}

void CompetedMergeView::OnExit(ContextPtr context) {
    if (showingImage_) AnimateView::OnExit(context);
    else DialogView::OnExit(context);
}

void CompetedMergeView::OnExitAnimateEnd(ContextPtr context) {
    if (!showingImage_) {
        DialogView::OnExitAnimateEnd(context);
        return;
    }
    SetActive(false);
    UI::Message::Send(UI::MsgType::GAME_PLAY_STATE, UI::MsgSubType::GAME_RESUME);
}
