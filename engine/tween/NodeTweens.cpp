/*
 * Builds the tweens that animate a node's rectangle transform. Apart from the uniform DOScale,
 * which forwards to the three-axis one, the public functions pass TransformTween a pair of
 * lambdas, one copying a field out into doubles and one copying doubles back. TransformTween wraps
 * the pair in closures that look the node up through a handle on each call, fills a TweenSpec and
 * gives it to detail::MakeTween. Making a tween does not touch the transform; that waits until the
 * closures are run.
 */
#include "engine/tween/NodeTweens.h"

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/tween/detail/MakeTween.h"

#include <string>

namespace engine {

namespace {

using Get = void (*)(const RectTransform&, double*);
using Set = void (*)(RectTransform&, const double*);

// A tween of some numbers of the node's transform, read and written through `get` and `set`.
Tween TransformTween(const char* what, Node* node, int dims, std::array<double, 4> to, float duration, Get get,
                     Set set) {
    // A null node gives an empty handle, so chained setters on the result do nothing instead of
    // crashing.
    if (!node) {
        Log::Error(std::string(what) + ": no node to animate");
        return {};
    }
    // The closures below outlive this call, so they hold a handle and not the raw pointer, which
    // would dangle once the node is destroyed.
    const Handle<Node> handle = node->GetHandle();
    detail::TweenSpec plan;
    // Naming the node's own engine keeps MakeTween from falling back on Engine::Current().
    plan.engine = &node->GetEngine();
    plan.dims = dims;
    plan.to = to;
    plan.duration = duration;
    plan.targetNode = node;
    plan.what = what;
    // Returning false reports that the node is gone; `out` is then left unwritten, so its contents
    // must not be used.
    plan.read = [handle, get](double* out) {
        const Node* target = handle.Get();
        if (!target) return false;
        get(target->Transform(), out);
        return true;
    };
    plan.write = [handle, set](const double* in) {
        Node* target = handle.Get();
        if (!target) return false;
        set(target->Transform(), in);
        return true;
    };
    return detail::MakeTween(std::move(plan));
}

// Tween values are doubles while the transform is written in floats; the explicit cast also keeps
// the braced assignments below free of narrowing errors.
float F(double value) { return static_cast<float>(value); }

}  // namespace

// Slot order must agree between `to`, the getter and the setter: here x is number 0 and y is
// number 1.
Tween DOAnchorPos(Node* node, Vector2 to, float duration) {
    return TransformTween(
        "DOAnchorPos", node, 2, {to.x, to.y}, duration,
        [](const RectTransform& t, double* out) {
            out[0] = t.anchoredPosition.x;
            out[1] = t.anchoredPosition.y;
        },
        [](RectTransform& t, const double* in) {
            t.anchoredPosition = {F(in[0]), F(in[1])};
        });
}

// Writes x alone, so a DOAnchorPosY tween can run on the same node at the same time without the
// two overwriting each other.
Tween DOAnchorPosX(Node* node, float to, float duration) {
    return TransformTween(
        "DOAnchorPosX", node, 1, {to}, duration,
        [](const RectTransform& t, double* out) { out[0] = t.anchoredPosition.x; },
        [](RectTransform& t, const double* in) { t.anchoredPosition.x = F(in[0]); });
}

Tween DOAnchorPosY(Node* node, float to, float duration) {
    return TransformTween(
        "DOAnchorPosY", node, 1, {to}, duration,
        [](const RectTransform& t, double* out) { out[0] = t.anchoredPosition.y; },
        [](RectTransform& t, const double* in) { t.anchoredPosition.y = F(in[0]); });
}

Tween DOScale(Node* node, float to, float duration) { return DOScale(node, Vector3{to, to, to}, duration); }

Tween DOScale(Node* node, Vector3 to, float duration) {
    return TransformTween(
        "DOScale", node, 3, {to.x, to.y, to.z}, duration,
        [](const RectTransform& t, double* out) {
            out[0] = t.localScale.x;
            out[1] = t.localScale.y;
            out[2] = t.localScale.z;
        },
        [](RectTransform& t, const double* in) {
            t.localScale = {F(in[0]), F(in[1]), F(in[2])};
        });
}

Tween DOScaleX(Node* node, float to, float duration) {
    return TransformTween(
        "DOScaleX", node, 1, {to}, duration, [](const RectTransform& t, double* out) { out[0] = t.localScale.x; },
        [](RectTransform& t, const double* in) { t.localScale.x = F(in[0]); });
}

Tween DOScaleY(Node* node, float to, float duration) {
    return TransformTween(
        "DOScaleY", node, 1, {to}, duration, [](const RectTransform& t, double* out) { out[0] = t.localScale.y; },
        [](RectTransform& t, const double* in) { t.localScale.y = F(in[0]); });
}

// The angle is handled as a plain number, so going from 350 to 10 turns back through 340 degrees
// and not forward through 20.
Tween DORotate(Node* node, float degrees, float duration) {
    return TransformTween(
        "DORotate", node, 1, {degrees}, duration, [](const RectTransform& t, double* out) { out[0] = t.localRotation; },
        [](RectTransform& t, const double* in) { t.localRotation = F(in[0]); });
}

Tween DOSizeDelta(Node* node, Vector2 to, float duration) {
    return TransformTween(
        "DOSizeDelta", node, 2, {to.x, to.y}, duration,
        [](const RectTransform& t, double* out) {
            out[0] = t.sizeDelta.x;
            out[1] = t.sizeDelta.y;
        },
        [](RectTransform& t, const double* in) {
            t.sizeDelta = {F(in[0]), F(in[1])};
        });
}

}  // namespace engine
