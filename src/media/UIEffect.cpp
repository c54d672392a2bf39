#include "media/UIEffect.h"

#include "engine/core/Node.h"
#include "engine/template/ComponentRegistry.h"
#include "engine/tween/NodeTweens.h"
#include "engine/tween/Tweens.h"

template <>
struct engine::EnumNames<UIEffect::Type> {
    static constexpr std::array<std::pair<std::string_view, UIEffect::Type>, 2> kValues{{
        {"None", UIEffect::Type::None},
        {"Zoom", UIEffect::Type::Zoom},
    }};
};

[[maybe_unused]] static const auto& kUIEffectType =
    engine::RegisterComponent<UIEffect>("UIEffect").Field("type", &UIEffect::type);

void UIEffect::Start() { initScale = GetNode().Transform().localScale; }

void UIEffect::OnPointerDown(engine::PointerEventData&) {
    if (type != Type::Zoom) return;
    engine::Tweens::KillByTarget(&GetNode());
    engine::DOScale(&GetNode(), {initScale.x * kPressedScale, initScale.y * kPressedScale, initScale.z * kPressedScale}, 0.2f);
}

void UIEffect::OnPointerUp(engine::PointerEventData&) {
    if (type != Type::Zoom) return;
    engine::Tweens::KillByTarget(&GetNode());
    engine::DOScale(&GetNode(), initScale, 0.12f);
    GetNode().Transform().localScale = initScale;
}
