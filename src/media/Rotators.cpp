/*
 * Moves nodes by writing to their transforms: two components advance an angle by frame time in
 * Update, and the third places children in Start and again only when Refresh is called.
 */
#include "media/Rotators.h"

#include "engine/core/Engine.h"
#include "engine/core/Node.h"

#include <cmath>
#include <numbers>

void AutoRotation::Start() { angle = GetNode().Transform().localRotation; }

void AutoRotation::Update() {
    const float step = kDegreesPerSecond * GetEngine().DeltaTime();
    angle += isForward ? step : -step;
    GetNode().Transform().localRotation = angle;
}

void Rotate::Start() { baseScaleX_ = GetNode().Transform().localScale.x; }

void Rotate::Update() {
    // Wrapped at 360 so the angle keeps its float precision over a long run.
    angle = std::fmod(angle + AutoRotation::kDegreesPerSecond * GetEngine().DeltaTime(), 360.0f);
    // At 60 degrees the width is half, at 180 it is full but mirrored.
    GetNode().Transform().localScale.x = baseScaleX_ * std::cos(angle * std::numbers::pi_v<float> / 180.0f);
}

void UGUICircle::Refresh() {
    engine::Node* center = root ? root.Get() : &GetNode();
    objs.clear();
    if (!center) return;
    const std::vector<engine::Node*> children = center->Children();
    const std::size_t count = children.size();
    for (std::size_t i = 0; i < count; ++i) {
        // Four children get 0, 90, 180 and 270 degrees; with none the loop never divides.
        float degrees = 360.0f / static_cast<float>(count) * static_cast<float>(i);
        if (!isForward) degrees = -degrees;
        // With radius 100, 90 degrees lands at about (-100, 0), or (100, 0) when isForward is
        // false.
        const float radians = degrees * std::numbers::pi_v<float> / 180.0f;
        engine::RectTransform& transform = children[i]->Transform();
        transform.localRotation = degrees;
        // Out along the child's own up direction once turned.
        transform.anchoredPosition = {-std::sin(radians) * radius, std::cos(radians) * radius};
        objs.push_back(engine::HandleOf(children[i]));
    }
}
