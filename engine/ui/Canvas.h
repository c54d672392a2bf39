#pragma once
// A canvas: the root of a UI tree that is drawn together. A canvas with no canvas above it is a root canvas:
// its rectangle is the whole screen (or its camera's viewport) divided by its CanvasScaler's scale factor,
// whatever its RectTransform says. A canvas under another one draws as part of it, in hierarchy order,
// unless it overrides sorting; then it is placed by its own sorting layer and order. Render mode and camera
// always come from the root canvas.
//
// Draw order: cameras by depth, each drawing its camera canvases sorted by (sorting layer, sorting order,
// hierarchy order); screen-overlay canvases are drawn after every camera, sorted the same way. A camera skips a
// canvas (and everything under it) whose node's render layer is not in its culling mask; overlay canvases are
// never culled.

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"

#include <string>

namespace engine {

class Camera;

enum class RenderMode : int {
    ScreenSpaceOverlay = 0,
    ScreenSpaceCamera = 1,  // drawn by worldCamera; without one it draws as an overlay
};

class Canvas : public Component {
public:
    Canvas() = default;

    RenderMode GetRenderMode() const { return renderMode_; }
    void SetRenderMode(RenderMode mode) { renderMode_ = mode; }
    // The camera of a ScreenSpaceCamera canvas.
    Camera* WorldCamera() const;
    void SetWorldCamera(Camera* camera);

    const std::string& SortingLayerName() const { return sortingLayerName_; }
    // An unknown name is logged and drawn as "Default".
    void SetSortingLayerName(std::string name);
    int SortingOrder() const { return sortingOrder_; }
    void SetSortingOrder(int order) { sortingOrder_ = order; }
    // Nested canvases only: sort by this canvas's own layer and order instead of the parent's.
    bool OverrideSorting() const { return overrideSorting_; }
    void SetOverrideSorting(bool override) { overrideSorting_ = override; }

    // No enabled canvas above this one.
    bool IsRootCanvas() const;
    // The root canvas this one belongs to (itself for a root canvas).
    Canvas* RootCanvas() const;
    // The canvas whose sorting applies: itself for a root or overriding canvas, else the nearest such above.
    const Canvas* SortingCanvas() const;
    // The camera that draws this canvas, or nullptr when it is drawn as an overlay.
    Camera* RenderCamera() const;
    // Design units to screen pixels for this canvas's root (the root's CanvasScaler; 1 without one).
    float ScaleFactor() const;
    // The part of the screen this canvas's root covers, in screen pixels (origin lower-left, y up).
    Rect ScreenArea() const;

protected:
    void Awake() override;

private:
    RenderMode renderMode_ = RenderMode::ScreenSpaceOverlay;
    Handle<Camera> worldCamera_;
    std::string sortingLayerName_ = "Default";
    int sortingOrder_ = 0;
    bool overrideSorting_ = false;
};

}  // namespace engine
