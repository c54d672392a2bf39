#pragma once
// Tweens of what a canvas draws: a canvas group's alpha, a graphic's alpha or colour, an image's fill amount.
// Each targets the component it animates (KillByTarget(group) finds it) and stops, without calling back, once
// that component (or its node) is destroyed. The start value is read when the tween starts (after its delay).
//
//   engine::DOFade(bannerGroup, 1.0f, 0.3f).SetId("Combo2");
//   engine::DOFade(bannerGroup, 0.0f, 0.3f).SetDelay(0.7f).SetId("Combo5").OnComplete([this] { Hide(); });

#include "engine/core/Math.h"
#include "engine/tween/Tween.h"

namespace engine {

class CanvasGroup;
class Graphic;
class Image;

// The group's alpha (0..1).
Tween DOFade(CanvasGroup* group, float to, float duration);
// The graphic's colour alpha, the rest of the colour left alone.
Tween DOFade(Graphic* graphic, float to, float duration);
// The whole colour, alpha included.
Tween DOColor(Graphic* graphic, Color to, float duration);
// The image's fill amount (0..1).
Tween DOFillAmount(Image* image, float to, float duration);

}  // namespace engine
