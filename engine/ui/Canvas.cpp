/*
 * Works out which canvas, camera, scale and screen area apply to a canvas by walking up the node
 * tree. Nothing is cached: each call looks at the enabled canvases above, so disabling or moving
 * one shows in the next answer. RenderCamera, ScaleFactor and ScreenArea go by the root canvas,
 * while SortingCanvas stops at the first one that overrides sorting.
 */
#include "engine/ui/Canvas.h"

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/render/Camera.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Layout.h"
#include "engine/ui/SortingLayers.h"
#include "engine/ui/UiSystem.h"

namespace engine {
namespace {

// Starts at the parent, so a canvas never finds itself; disabled canvases are passed over.
const Canvas* EnabledCanvasAbove(const Node& node) {
    for (const Node* up = node.Parent(); up; up = up->Parent()) {
        const Canvas* canvas = up->GetComponent<Canvas>();
        if (canvas && canvas->Enabled()) return canvas;
    }
    return nullptr;
}

}  // namespace

void Canvas::Awake() { UiSystem::Of(GetEngine()); }

Camera* Canvas::WorldCamera() const { return worldCamera_.Get(); }

void Canvas::SetWorldCamera(Camera* camera) { worldCamera_ = Handle<Camera>(camera); }

void Canvas::SetSortingLayerName(std::string name) {
    if (!SortingLayers::Exists(name)) Log::Warning("unknown sorting layer '" + name + "'; drawn as Default");
    // An unknown name is stored all the same, and SortingLayerName returns it.
    sortingLayerName_ = std::move(name);
}

bool Canvas::IsRootCanvas() const { return EnabledCanvasAbove(GetNode()) == nullptr; }

Canvas* Canvas::RootCanvas() const {
    const Canvas* root = this;
    while (const Canvas* above = EnabledCanvasAbove(root->GetNode())) root = above;
    return const_cast<Canvas*>(root);
}

const Canvas* Canvas::SortingCanvas() const {
    const Canvas* canvas = this;
    while (!canvas->overrideSorting_) {
        const Canvas* above = EnabledCanvasAbove(canvas->GetNode());
        if (!above) break;
        canvas = above;
    }
    return canvas;
}

Camera* Canvas::RenderCamera() const {
    const Canvas* root = RootCanvas();
    if (root->renderMode_ != RenderMode::ScreenSpaceCamera) return nullptr;
    // Null when no camera is set, which callers read as overlay.
    return root->worldCamera_.Get();
}

float Canvas::ScaleFactor() const {
    const Canvas* root = RootCanvas();
    const CanvasScaler* scaler = root->GetNode().GetComponent<CanvasScaler>();
    if (!scaler || !scaler->Enabled()) return 1.0f;
    const Rect area = root->ScreenArea();
    return scaler->ScaleFactorFor({area.width, area.height});
}

Rect Canvas::ScreenArea() const {
    const Vector2 screen = RectLayout::ScreenSize(GetNode());
    if (const Camera* camera = RenderCamera()) return camera->PixelRect(screen);
    return {0.0f, 0.0f, screen.x, screen.y};
}

}  // namespace engine
