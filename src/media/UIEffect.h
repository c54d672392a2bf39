#pragma once
// A press-and-release zoom: pressed, the object shrinks to 0.8 of its size over 0.2 s; released, it is back at
// once (and a 0.12 s tween to the same size runs out).

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/input/EventHandlers.h"

class UIEffect : public engine::Component, public engine::IPointerDownHandler, public engine::IPointerUpHandler {
public:
    enum class Type : int {
        None = 0,
        Zoom = 1,
    };
    static constexpr float kPressedScale = 0.8f;

    Type type = Type::None;
    engine::Vector3 initScale{1.0f, 1.0f, 1.0f};  // taken at start

    void OnPointerDown(engine::PointerEventData& data) override;
    void OnPointerUp(engine::PointerEventData& data) override;

protected:
    void Start() override;
};
