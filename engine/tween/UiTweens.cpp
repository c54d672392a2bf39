/*
 * Turns a canvas component and an end value into a tween of one of its properties. The public
 * functions differ only in the getter and setter they pass to ComponentTween, which packs them
 * into a TweenSpec for detail::MakeTween. The tween runner then drives the animation, and a read
 * or write that answers false makes it stop the tween without callbacks.
 */
#include "engine/tween/UiTweens.h"

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/tween/detail/MakeTween.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"

#include <string>

namespace engine {

namespace {

// A tween of some numbers of component T, read and written through `get` and `set`.
template <typename T>
Tween ComponentTween(const char* what, T* component, int dims, std::array<double, 4> to, float duration,
                     void (*get)(const T&, double*), void (*set)(T&, const double*)) {
    // Has to come before GetEngine() is called below; the caller gets an empty handle.
    if (!component) {
        Log::Error(std::string(what) + ": nothing to animate");
        return {};
    }
    // The closures keep this handle instead of the pointer, because the tween can outlive the
    // component.
    const Handle<T> handle(component);
    detail::TweenSpec plan;
    plan.engine = &component->GetEngine();
    plan.dims = dims;
    plan.to = to;
    plan.duration = duration;
    plan.targetComponent = component;
    plan.what = what;
    plan.read = [handle, get](double* out) {
        const T* target = handle.Get();
        if (!target) return false;
        get(*target, out);
        return true;
    };
    plan.write = [handle, set](const double* in) {
        T* target = handle.Get();
        if (!target) return false;
        set(*target, in);
        return true;
    };
    return detail::MakeTween(std::move(plan));
}

float F(double value) { return static_cast<float>(value); }

}  // namespace

Tween DOFade(CanvasGroup* group, float to, float duration) {
    // The template argument is spelled out because T cannot be deduced from lambdas; once it is
    // given, they convert to function pointers.
    return ComponentTween<CanvasGroup>(
        "DOFade", group, 1, {to}, duration, [](const CanvasGroup& g, double* out) { out[0] = g.Alpha(); },
        [](CanvasGroup& g, const double* in) { g.SetAlpha(F(in[0])); });
}

Tween DOFade(Graphic* graphic, float to, float duration) {
    return ComponentTween<Graphic>(
        "DOFade", graphic, 1, {to}, duration, [](const Graphic& g, double* out) { out[0] = g.Alpha(); },
        [](Graphic& g, const double* in) { g.SetAlpha(F(in[0])); });
}

Tween DOColor(Graphic* graphic, Color to, float duration) {
    // One eased progress drives all four channels: red going from 0.2 to 1.0 is written as 0.6
    // when the progress is 0.5.
    return ComponentTween<Graphic>(
        "DOColor", graphic, 4, {to.r, to.g, to.b, to.a}, duration,
        [](const Graphic& g, double* out) {
            const Color& c = g.GetColor();
            out[0] = c.r;
            out[1] = c.g;
            out[2] = c.b;
            out[3] = c.a;
        },
        [](Graphic& g, const double* in) {
            g.SetColor({F(in[0]), F(in[1]), F(in[2]), F(in[3])});
        });
}

// With LoopType::Incremental each loop adds the change again: from 0 to 0.25, the third loop ends
// by writing 0.75.
Tween DOFillAmount(Image* image, float to, float duration) {
    return ComponentTween<Image>(
        "DOFillAmount", image, 1, {to}, duration, [](const Image& i, double* out) { out[0] = i.FillAmount(); },
        [](Image& i, const double* in) { i.SetFillAmount(F(in[0])); });
}

}  // namespace engine
