#pragma once
// A camera draws the screen-space-camera canvases that name it, within its viewport, skipping canvases whose
// render layer is not in its culling mask (see Layers). Cameras draw in depth order, lowest first. A program
// hides a view from its camera by moving the view to a layer the mask leaves out.

#include "engine/core/Component.h"
#include "engine/core/Layers.h"
#include "engine/core/Math.h"

#include <cstdint>

namespace engine {

class Camera : public Component {
public:
    Camera() = default;

    std::uint32_t CullingMask() const { return cullingMask_; }
    // One bit per render layer (Layers::Bit, Layers::Mask); every layer by default.
    void SetCullingMask(std::uint32_t mask) { cullingMask_ = mask; }
    // True when this camera draws `layer`.
    bool DrawsLayer(int layer) const { return (cullingMask_ & Layers::Bit(layer)) != 0; }

    float Depth() const { return depth_; }
    void SetDepth(float depth) { depth_ = depth; }
    // The part of the screen it draws to, in fractions of the screen (x, y from the lower-left).
    Rect ViewportRect() const { return viewport_; }
    void SetViewportRect(Rect viewport) { viewport_ = viewport; }
    // The viewport in screen pixels (origin lower-left, y up) for a screen of `screenSize` pixels.
    Rect PixelRect(Vector2 screenSize) const;

    // A world point as a screen point (pixels, origin lower-left). World and screen space are one (see
    // ui/Layout.h), so this is the point itself; it is here so that callers say which camera they mean.
    Vector2 WorldToScreenPoint(Vector2 world) const { return world; }

    // Kept for the game's own sizing rules; the UI drawing does not use it.
    float OrthographicSize() const { return orthographicSize_; }
    void SetOrthographicSize(float size) { orthographicSize_ = size; }

    // Ready to draw: enabled and on an active node.
    bool IsDrawing() const { return IsActiveAndEnabled(); }

private:
    std::uint32_t cullingMask_ = 0xFFFFFFFFu;
    float depth_ = 0.0f;
    Rect viewport_{0.0f, 0.0f, 1.0f, 1.0f};
    float orthographicSize_ = 5.0f;
};

}  // namespace engine
