/*
 * Moves an object's position, angle, scale, color, alpha, size and image fill through lists of key
 * values. Play starts one coroutine per enabled track; each interpolates between neighbouring keys
 * and writes through the Apply overload for its value type. The tracks share the pause, stop, loop
 * and direction flags, and the count of finished tracks decides when the object may disappear.
 */
#include "ui/CommonAnimation.h"

#include "engine/core/Engine.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Text.h"
#include "util/GameUtil.h"

#include <algorithm>
#include <limits>


namespace UI {

namespace {

// RunTrack picks Lerp and Apply by the key type, so a new key type needs an overload of both.
engine::Vector3 Lerp(engine::Vector3 a, engine::Vector3 b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}
engine::Vector2 Lerp(engine::Vector2 a, engine::Vector2 b, float t) { return engine::Vector2::Lerp(a, b, t); }
engine::Color Lerp(engine::Color a, engine::Color b, float t) { return engine::Color::Lerp(a, b, t); }
float Lerp(float a, float b, float t) { return a + (b - a) * t; }

// Two keys that are the same give a track with nothing to do.
template <class V>
bool HasMotion(const std::vector<V>& keys) {
    // Also guarantees RunTrack at least two keys, so front, back and segment count - 2 are valid.
    return keys.size() > 2 || (keys.size() == 2 && !(keys[0] == keys[1]));
}

}  // namespace

void CommonAnimation::OnEnable() {
    if (isAutoPlay) Play();
}

void CommonAnimation::Play() {
    // Both counters restart with the run. Each track waits for a frame end before it can finish,
    // so all tracks are counted before the first one completes.
    animationNum = 0;
    currentFisishNum = 0;
    isStop = true;
    // One run at a time: tracks of an earlier Play would fight the new ones over the same properties.
    StopAllRoutines();
    if (!GetNode().ActiveInHierarchy()) return;
    StartTrack(point, Track::Point, points, pointDelayTime, pointTime);
    StartTrack(angle, Track::Angle, angles, angleDelayTime, angleTime);
    StartTrack(scale, Track::Scale, scales, scaleDelayTime, scaleTime);
    StartTrack(color, Track::Color, colors, colorDelayTime, colorTime);
    StartTrack(alpha, Track::Alpha, alphas, alphaDelayTime, alphaTime);
    StartTrack(size, Track::Size, sizes, sizeDelayTime, sizeTime);
    StartTrack(fillAmount, Track::FillAmount, fillAmounts, fillAmountDelayTime, fillAmountTime);
}

template <class V>
void CommonAnimation::StartTrack(bool enabled, Track track, const std::vector<V>& keys, float delay, float duration) {
    if (!enabled || !HasMotion(keys)) return;
    ++animationNum;
    StartRoutine(RunTrack<V>(this, track, keys, delay, duration));
}

// Runs one track to its end. The keys are taken by value because the coroutine lives on after
// StartTrack returns, while the component's list may change.
template <class V>
engine::Routine CommonAnimation::RunTrack(CommonAnimation* self, Track track, std::vector<V> keys, float delay,
                                          float duration) {
    if (delay != 0.0f) co_await engine::RealSeconds(delay);
    const int count = static_cast<int>(keys.size());
    // Kept for the whole run: a stop and isBackInit both put this value back.
    const V start = (track == Track::Point && !self->isFoward) ? keys.back() : keys.front();
    self->Apply(track, start);
    self->isPause = false;
    self->isStop = false;

    bool forward = self->isFoward;
    // Speed is in segments per second: 3 keys over 2 s give 2 / 2 = 1, so a frame of 0.1 s
    // advances progress by 0.1. A duration of 0 gives infinity, and the clamp below turns a step
    // of positive time into a whole segment.
    const float speed =
        duration > 0.0f ? static_cast<float>(count - 1) / duration : std::numeric_limits<float>::infinity();
    int segment = forward ? 0 : count - 2;
    float progress = forward ? 0.0f : 1.0f;
    for (;;) {
        co_await engine::EndOfFrame();
        // A stopped track leaves without Finish: no end action, and it is not counted as finished.
        if (self->isStop) {
            self->Apply(track, start);
            co_return;
        }
        if (self->isPause) {
            // Polls every 0.1 s of real time, so resuming or stopping may be noticed that much
            // later. The time paused is not added to progress.
            co_await engine::RealSeconds(0.1f);
            continue;
        }
        const float step = speed * self->GetEngine().DeltaTime();
        // The clamp drops any overshoot, so a segment ends exactly on its key and the comparison
        // with 0 or 1 below is reliable.
        progress = std::clamp(forward ? progress + step : progress - step, 0.0f, 1.0f);
        self->Apply(track, Lerp(keys[segment], keys[segment + 1], progress));
        if (forward ? progress < 1.0f : progress > 0.0f) continue;

        // The segment is done: the next one, a new round, or the end.
        progress = forward ? 0.0f : 1.0f;
        // With 3 keys, segment 0 passes (0 + 2 < 3) and moves on to 1; segment 1 does not, and the
        // round is over.
        if (forward && segment + 2 < count) {
            ++segment;
            continue;
        }
        if (!forward && segment > 0) {
            --segment;
            continue;
        }
        // A looping track does not reach Finish, so its end action and the disappearing wait until
        // isLoop is cleared and the current round ends.
        if (self->isLoop) {
            if (self->isPingPong) {
                // Turns round on the segment just played. With 4 keys a forward round ends on
                // segment 2, which is then run back from progress 1. `forward` flips last because
                // both lines above read its old value.
                segment = forward ? count - 2 : 0;
                progress = forward ? 1.0f : 0.0f;
                forward = !forward;
            } else {
                segment = forward ? 0 : count - 2;
            }
            if (delay != 0.0f) co_await engine::RealSeconds(delay);
            continue;
        }
        // Must come before the disappear check, which compares the count raised here; thus only
        // the last track to finish removes the object.
        self->Finish(track);
        if (self->isBackInit) self->Apply(track, start);
        if (self->isDisappear && self->currentFisishNum >= self->animationNum) {
            if (self->disType == DisappearType::Disable) self->GetNode().SetActive(false);
            else engine::Destroy(&self->GetNode());
        }
        co_return;
    }
}

void CommonAnimation::Finish(Track track) {
    if (track == Track::Alpha && addedCanvasGroup_) {
        // The group was ours; it goes only when taking it away changes nothing on screen.
        auto* group = GetComponent<engine::CanvasGroup>();
        if (group && group->Alpha() >= 1.0f) {
            engine::Destroy(group);
            addedCanvasGroup_ = false;
        }
    }
    // An unset action is skipped. The guard keeps a throwing action from skipping the count below,
    // without which the object would not disappear.
    if (Action& action = EndActionOf(track)) GameUtil::TryCatchAction(action);
    ++currentFisishNum;
}

CommonAnimation::Action& CommonAnimation::EndActionOf(Track track) {
    switch (track) {
        case Track::Point: return pointEndAction;
        case Track::Angle: return angleEndAction;
        case Track::Scale: return scaleEndAction;
        case Track::Color: return colorEndAction;
        case Track::Alpha: return alphaEndAction;
        case Track::Size: return sizeEndAction;
        case Track::FillAmount: return fillAmountEndAction;
    }
    return pointEndAction;
}

// Position uses x and y, rotation only z, and scale the whole vector.
void CommonAnimation::Apply(Track track, engine::Vector3 value) {
    engine::RectTransform& rect = Transform();
    switch (track) {
        case Track::Point:
            if (space == Space::Self) engine::RectLayout::SetLocalPosition(GetNode(), {value.x, value.y});
            else engine::RectLayout::SetWorldPosition(GetNode(), {value.x, value.y});
            break;
        case Track::Angle: rect.localRotation = value.z; break;
        case Track::Scale: rect.localScale = value; break;
        default: break;
    }
}

void CommonAnimation::Apply(Track, engine::Color value) {
    // An Image takes precedence; a Text is colored only when there is no Image.
    if (auto* image = GetComponent<engine::Image>()) image->SetColor(value);
    else if (auto* text = GetComponent<engine::Text>()) text->SetColor(value);
}

void CommonAnimation::Apply(Track track, float value) {
    if (track == Track::Alpha) {
        auto* group = GetComponent<engine::CanvasGroup>();
        // Fading needs a CanvasGroup. One added here is set to keep accepting input, and is marked
        // so that Finish may remove it; a group that was already there is left in place.
        if (!group) {
            group = GetNode().AddComponent<engine::CanvasGroup>();
            group->SetInteractable(true);
            group->SetBlocksRaycasts(true);
            addedCanvasGroup_ = true;
        }
        group->SetAlpha(value);
    } else if (track == Track::FillAmount) {
        if (auto* image = GetComponent<engine::Image>()) image->SetFillAmount(value);
    }
}

void CommonAnimation::Apply(Track, engine::Vector2 value) { Transform().sizeDelta = value; }

}  // namespace UI
