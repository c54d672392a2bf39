#include "media/UIGray.h"

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/template/ComponentRegistry.h"

template <>
struct engine::EnumNames<UIGray::GrayType> {
    static constexpr std::array<std::pair<std::string_view, UIGray::GrayType>, 2> kValues{{
        {"Renderer", UIGray::GrayType::Renderer},
        {"Image", UIGray::GrayType::Image},
    }};
};

[[maybe_unused]] static const auto& kUIGrayType =
    engine::RegisterComponent<UIGray>("UIGray").Field("grayType", &UIGray::grayType);

void UIGray::Awake() {
    if (grayType == GrayType::Renderer) {
        // The engine draws every picture through canvases; a renderer-type switch has nothing to grey.
        engine::Log::Warning("UIGray on '" + GetNode().Name() + "': no sprite renderer to grey");
        return;
    }
    engine::Graphic* graphic = GetComponent<engine::Graphic>();
    if (!graphic) return;
    _img = engine::HandleOf(graphic);
    defaultMaterial = graphic->GetMaterial();
}

void UIGray::SetGray(bool isEnable) {
    isGray_ = isEnable;
    if (engine::Graphic* graphic = _img.Get())
        graphic->SetMaterial(isEnable ? engine::MaterialKind::Grey : defaultMaterial);
}
