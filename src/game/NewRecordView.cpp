/*
 * Times the banner in two stages: the enter animation's end arms a countdown, and Update runs it
 * down and pops the view.
 */
#include "game/NewRecordView.h"

#include "media/AudioManager.h"

#include "engine/core/Engine.h"

namespace {
constexpr float kShowSeconds = 3.0f;
}  // namespace

void NewRecordView::OnEnter(ContextPtr context) {
    AnimateView::OnEnter(context);
    SetActive(true);
    PlayAnimation("OnEnter", -1, 0.0f);
    isTimeOver = false;
    corvan::AudioManager::PlayOneShot(corvan::eAudioId::newrecordend);
}

void NewRecordView::OnEnterAnimateEnd(ContextPtr) {
    isTimeOver = true;
    showTime = kShowSeconds;
}

void NewRecordView::Update() {
    if (!isTimeOver) return;
    showTime -= GetEngine().DeltaTime();
    if (showTime > 0.0f) return;
    // Cleared before the pop so later frames cannot pop the view a second time.
    isTimeOver = false;
    UIPopSelf();
}

void NewRecordView::OnExitAnimateEnd(ContextPtr) { SetActive(false); }
