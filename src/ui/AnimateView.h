#pragma once
// A view that plays named states of its animation state machine when it enters, pauses, resumes and exits
// ("OnEnter", "OnPause", "OnResume", "OnExit"; any may be missing) and is told when each has finished: after
// the clip of the same name, in real time (the view's animator runs on real time too, so a dialog over a paused
// game still animates), or at once when there is no such state. A newer state cancels the
// pending end of an older one, so a view exited during its enter state gets OnExitAnimateEnd and never
// OnEnterAnimateEnd. Concrete views override the …AnimateEnd calls (typically hiding themselves at exit end).

#include "engine/core/Handle.h"
#include "engine/tween/Tween.h"
#include "ui/BaseView.h"
#include "ui/SubAnimation.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class Timer;

namespace engine {
class Animator;
struct AnimationClip;
}  // namespace engine

namespace UI {

class AnimateView : public BaseView {
public:
    using BaseView::UIPopSelf;

    engine::Handle<engine::Animator> _animator;  // set by the author, else the one on the view's root
    std::vector<std::shared_ptr<const engine::AnimationClip>> clips;  // every clip of the state machine
    std::shared_ptr<Timer> animatorTimer;  // the pending state-end callback
    int animatorLayer = 0;                 // the state-machine layer named "Base Layer"
    float exitAnimationLength = 0.0f;      // length of the clip "OnExit", 0 without one
    std::vector<engine::Handle<SubAnimation>> anims;

    void OnInit() override;
    // Pop-in sound, "OnEnter", then the sub-animations.
    void OnEnter(ContextPtr context) override;
    // Pop-out sound 0.1 s later, "OnExit", then the sub-animations.
    void OnExit(ContextPtr context) override;
    void OnPause(ContextPtr context) override;
    void OnResume(ContextPtr context) override;
    // A dialog on top takes the back key even when it has no answer to it: the screens below must not act on it.
    bool OnBackKey() override;
    // Pops `uIType` with resume, without hiding first: the view hides itself when its exit state ends.
    void UIPopSelf(const UIType& uIType) override;

    virtual void OnEnterAnimateEnd(ContextPtr context) { (void)context; }
    virtual void OnPauseAnimateEnd(ContextPtr context) { (void)context; }
    virtual void OnResumeAnimateEnd(ContextPtr context) { (void)context; }
    virtual void OnExitAnimateEnd(ContextPtr context) { (void)context; }

    // Plays `stateName` from its start and schedules its end call (…AnimateEnd with `context`): after the clip
    // of that name, or at once without one. A name other than the four lifecycle states logs
    // "SetAnimatorState failured:" and calls nothing.
    void SetAnimatorState(ContextPtr context, std::string_view stateName);
    // Plays the state directly; answers the length of the clip of that name.
    float PlayAnimation(std::string_view stateName, int layerIndex, float normalizedTime);
    // Length in seconds of the clip named `clipName`; 0 when there is none.
    float GetAnimationLength(std::string_view clipName) const;
    float GetAnimationStateLenght(std::string_view clipName) const { return GetAnimationLength(clipName); }
    float GetExitAnimationLength() const { return exitAnimationLength; }
    // Cancels the pending state-end call without running it.
    void ResetTimer();
    // An endless pulse of `root` between scale 1 and 1.1 (1 s each way, times `timeScale`). Missing root: logged,
    // and an empty sequence answered.
    engine::Sequence PlayBreathAnim(engine::Node* root, float timeScale);
    // The pop-in / pop-out sound after `delay` seconds of game time (now for 0).
    void PlayFlyInAudioDelay(float delay);
    void PlayFlyOutAudioDelay(float delay);

protected:
    AnimateView() = default;

private:
    void RunStateEnd(const ContextPtr& context, const std::string& stateName);
    void RunGuarded(bool entering);
};

}  // namespace UI
