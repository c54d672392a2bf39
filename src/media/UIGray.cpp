#include "media/UIGray.h"

#include "engine/core/Log.h"
#include "engine/core/Node.h"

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
