/*
 * Drives a view's animator through its named lifecycle states and reports when each one ends.
 * Entering, pausing, resuming and exiting go through SetAnimatorState, which drops the pending end
 * call, starts the state and either registers a timer for the clip's length or ends the state at
 * once; RunStateEnd then picks the hook to call. OnInit must run first, because it fills the clip
 * list and layer index that those calls read. Enter and exit also play a sound and run the
 * sub-animations.
 */
#include "ui/AnimateView.h"

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/tween/NodeTweens.h"
#include "engine/tween/Tweens.h"
#include "media/AudioManager.h"
#include "ui/ContextManager.h"
#include "util/GameUtil.h"
#include "util/Timer.h"

#include <string>

namespace UI {

// The clips are stored before the exit length is looked up, since GetAnimationLength searches that
// list. Without an animator or controller the list stays as it was, normally empty, so lengths
// come out as 0 and state ends are reported immediately.
void AnimateView::OnInit() {
    BaseView::OnInit();
    if (!_animator) _animator = engine::HandleOf(GetComponent<engine::Animator>());
    engine::Animator* animator = _animator.Get();
    // Views animate on real time: a dialog opened over a paused game (time scale 0) still comes in and goes.
    if (animator) animator->SetUpdateMode(engine::AnimatorUpdateMode::UnscaledTime);
    if (animator && animator->Controller()) {
        clips = animator->Clips();
        animatorLayer = animator->GetLayerIndex("Base Layer");
        exitAnimationLength = GetAnimationLength("OnExit");
    }
}

// The context is stored before anything else, so hooks and sub-animations can already read
// mContext. When "OnEnter" has no clip length, OnEnterAnimateEnd runs inside SetAnimatorState,
// before the sub-animations enter.
void AnimateView::OnEnter(ContextPtr context) {
    SetContext(context);
    BaseView::OnEnter(context);
    PlayFlyInAudioDelay(0.0f);
    SetAnimatorState(context, "OnEnter");
    RunGuarded(true);
}

// As on entry, a missing "OnExit" clip makes OnExitAnimateEnd run before the sub-animations get
// their OnExit; an override of that hook must allow for this order.
void AnimateView::OnExit(ContextPtr context) {
    BaseView::OnExit(context);
    PlayFlyOutAudioDelay(0.1f);
    SetAnimatorState(context, "OnExit");
    RunGuarded(false);
}

void AnimateView::OnPause(ContextPtr context) { SetAnimatorState(std::move(context), "OnPause"); }

void AnimateView::OnResume(ContextPtr context) {
    SetContext(context);
    SetAnimatorState(std::move(context), "OnResume");
}

bool AnimateView::OnBackKey() {
    BaseView::OnBackKey();
    return true;
}

void AnimateView::UIPopSelf(const UIType& uIType) { ContextManager::Instance().Pop(uIType, true); }

void AnimateView::RunGuarded(bool entering) {
    for (const auto& handle : anims) {
        // A handle whose sub-animation is gone gives null and is skipped.
        SubAnimation* animation = handle.Get();
        if (!animation) continue;
        // One failing piece must not keep the others (or the view) from entering or exiting.
        GameUtil::TryCatchAction([animation, entering] {
            if (entering) animation->OnEnter();
            else animation->OnExit();
        });
    }
}

void AnimateView::SetAnimatorState(ContextPtr context, std::string_view stateName) {
    // Must come before the new state is set up: a timer left from the previous state would
    // otherwise report its end in the middle of this one.
    ResetTimer();
    float duration = 0.0f;
    engine::Animator* animator = _animator.Get();
    if (animator && animator->HasState(animatorLayer, stateName)) {
        // The length is searched by clip name, not by state. A state "OnEnter" that plays a clip
        // of another name gives 0, so its end is reported at once although the state does play.
        duration = GetAnimationLength(stateName);
        animator->Play(stateName, -1, 0.0f);
        // An update of zero seconds evaluates the new state now, without advancing it.
        animator->Update(0.0f);
    }
    // The timer's callback outlives this call, so it needs its own copy of the text behind the
    // string_view.
    const std::string name(stateName);
    if (duration > 0.0f) {
        // Real time, as the animator runs, tied to this view: the end call goes with the view.
        animatorTimer = Timer::Register(duration, [this, context, name] { RunStateEnd(context, name); }, {}, false,
                                        true, this);
    } else {
        RunStateEnd(context, name);
    }
}

void AnimateView::RunStateEnd(const ContextPtr& context, const std::string& stateName) {
    if (stateName == "OnEnter") OnEnterAnimateEnd(context);
    else if (stateName == "OnPause") OnPauseAnimateEnd(context);
    else if (stateName == "OnResume") OnResumeAnimateEnd(context);
    else if (stateName == "OnExit") OnExitAnimateEnd(context);
    else engine::Log::Error("SetAnimatorState failured:" + std::to_string(animatorLayer) + " " + stateName);
}

// Leaves animatorTimer alone, so an end call already pending still comes. The length is returned
// even when the state was not found and nothing was played.
float AnimateView::PlayAnimation(std::string_view stateName, int layerIndex, float normalizedTime) {
    if (engine::Animator* animator = _animator.Get(); animator && animator->HasState(animatorLayer, stateName))
        animator->Play(stateName, layerIndex, normalizedTime);
    return GetAnimationLength(stateName);
}

float AnimateView::GetAnimationLength(std::string_view clipName) const {
    for (const auto& clip : clips)
        if (clip && clip->name == clipName) return clip->length;
    return 0.0f;
}

void AnimateView::ResetTimer() {
    if (animatorTimer) Timer::Cancel(animatorTimer, false);
    animatorTimer.reset();
}

engine::Sequence AnimateView::PlayBreathAnim(engine::Node* root, float timeScale) {
    if (!root) {
        engine::Log::Error("PlayBreathAnim error: ,rootTf is null");
        return {};
    }
    // Loop count -1 repeats without end, and Yoyo runs every second pass backwards. With
    // `timeScale` 2 each way takes 0.5 s instead of 1 s.
    return engine::CreateSequence()
        .Append(engine::DOScale(root, 1.1f, 1.0f))
        .SetTimeScale(timeScale)
        .SetLoops(-1, engine::LoopType::Yoyo)
        .SetTarget(root);
}

void AnimateView::PlayFlyInAudioDelay(float delay) {
    if (delay <= 0.0f) {
        corvan::AudioManager::PlayOneShot(corvan::eAudioId::audio_pause_in);
        return;
    }
    // The timer is not kept in animatorTimer, so ResetTimer or a newer state does not cancel the
    // sound.
    Timer::Register(delay, [] { corvan::AudioManager::PlayOneShot(corvan::eAudioId::audio_pause_in); }, {}, false,
                    true, this);
}

void AnimateView::PlayFlyOutAudioDelay(float delay) {
    if (delay <= 0.0f) {
        corvan::AudioManager::PlayOneShot(corvan::eAudioId::audio_pause_out);
        return;
    }
    Timer::Register(delay, [] { corvan::AudioManager::PlayOneShot(corvan::eAudioId::audio_pause_out); }, {}, false,
                    true, this);
}

}  // namespace UI
