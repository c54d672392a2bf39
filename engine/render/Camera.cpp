/*
 * Scales viewport fractions to pixels: a width of 0.5 on a 1080-pixel-wide screen gives 540.
 */
#include "engine/render/Camera.h"

#include "engine/ui/UiSystem.h"

namespace engine {

Rect Camera::PixelRect(Vector2 screenSize) const {
    return {viewport_.x * screenSize.x, viewport_.y * screenSize.y, viewport_.width * screenSize.x,
            viewport_.height * screenSize.y};
}

}  // namespace engine
