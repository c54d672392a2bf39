/*
 * Takes a toast from entry to hiding: OnEnter fills in the text and schedules StartCountdown,
 * Update watches the clock and calls OnExit when the duration is up, and the end of the exit
 * animation hides the view, runs the completion callback and lets the context go. isStart is true
 * only while the countdown runs, so Update does nothing during the fade-in delay or the exit.
 */
#include "ui/TipView.h"

#include "engine/anim/Animator.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/Text.h"
#include "ui/SceneClock.h"
#include "util/GameUtil.h"
#include "util/Timer.h"

namespace UI {

namespace {
constexpr float kStartDelay = 0.15f;  // the fade-in has begun before the countdown does
}

void TipView::OnEnter(ContextPtr context) {
    _tipContext = nullptr;
    isStart = false;
    AnimateView::OnEnter(context);
    _tipContext = std::dynamic_pointer_cast<TipContext>(context);
    if (engine::CanvasGroup* group = canvasGroup.Get()) group->SetAlpha(0.0f);
    if (engine::Text* text = contextTxt.Get()) text->SetText(_tipContext ? _tipContext->content : std::string());
    SetActive(true);
    // The panel fits the new text at once, before anything is drawn.
    if (engine::Node* background = panel.Get()) engine::LayoutUtility::Run(*background);
    if (engine::Animator* animator = _animator.Get()) animator->SetEnabled(true);
    PlayAnimation("OnEnter", -1, 0.0f);
    // The view is reused, so a call left from a toast entered less than 0.15 s ago would start the
    // new toast's countdown too early.
    Timer::Cancel(startCall_, false);
    startCall_ = Timer::Register(kStartDelay, [this] { StartCountdown(); }, {}, false, true, this);
}

void TipView::StartCountdown() {
    showTime = static_cast<float>(SceneClock::SecondsSinceSceneLoad());
    isStart = true;
}

void TipView::Update() {
    if (!isStart || !_tipContext) return;
    // With showTime 12 and a duration of 2 the toast leaves on the first update at 14 or later.
    if (SceneClock::SecondsSinceSceneLoad() >= double(showTime) + double(_tipContext->duraction)) {
        // Cleared before the exit so that later updates do not ask for it again while the clip
        // plays.
        isStart = false;
        OnExit(_tipContext);
    }
}

void TipView::OnExit(ContextPtr context) {
    AnimateView::OnExit(context);
    isStart = false;
    PlayAnimation("OnExit", -1, 0.0f);
}

void TipView::OnExitAnimateEnd(ContextPtr) {
    SetActive(false);
    // The callback belongs to the context, so it runs before the pointer is dropped.
    if (_tipContext && _tipContext->completed) GameUtil::TryCatchAction(_tipContext->completed);
    _tipContext = nullptr;
    if (engine::Animator* animator = _animator.Get()) animator->SetEnabled(false);
}

}  // namespace UI
