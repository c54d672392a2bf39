#include "game/CompetedMergeView.h"

#include "game/GameDialogContexts.h"

#include "bus/Message.h"
#include "bus/MsgType.h"

#include "engine/ui/Image.h"

#include "engine/core/Engine.h"

#include <algorithm>
#include <memory>

namespace {
// The fireworks go on for as long as the player looks: drawn at 20 frames a second, not the board's 60. A spark
// then steps 9 to 21 design pixels a frame (5 to 10 in the 540 × 960 window) as it flies, less than its own size
// (30 to 60, shrinking to a third as it fades), so its path still reads as one stroke, at a third of the drawing.
constexpr int kFireworksFrameRate = 20;
}  // namespace

void CompetedMergeView::OnEnable() {
    DialogView::OnEnable();
    engine::Engine& engine = GetEngine();
    frameRateBefore_ = engine.TargetFrameRate();
    engine.SetTargetFrameRate(std::min(frameRateBefore_, kFireworksFrameRate));
}

void CompetedMergeView::OnDisable() {
    if (frameRateBefore_ > 0) GetEngine().SetTargetFrameRate(frameRateBefore_);
    frameRateBefore_ = 0;
    DialogView::OnDisable();
}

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
