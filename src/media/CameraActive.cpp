/*
 * Sets the camera's orthographic size once, in Awake, from the screen's width divided by its
 * height.
 */
#include "media/CameraActive.h"

#include "engine/core/Node.h"
#include "engine/render/Camera.h"
#include "engine/ui/UiSystem.h"

float CameraActive::SizeForAspect(float aspect) {
    float size = 8.7f;
    // The first limit that fits wins, so they must stay ascending: 1080 by 1920 is 0.5625, just
    // past 0.56, which picks 8.3 and returns about 6.53.
    if (aspect <= 0.45f) size = 10.5f;
    else if (aspect <= 0.465f) size = 9.9f;
    else if (aspect <= 0.475f) size = 9.7f;
    else if (aspect <= 0.487f) size = 9.4f;
    else if (aspect <= 0.5f) size = 9.1f;
    else if (aspect <= 0.56f) size = 8.1f;
    else if (aspect <= 0.625f) size = 8.3f;
    else if (aspect <= 0.75f) size = 8.5f;
    return size * kSizeFactor;
}

void CameraActive::Awake() {
    engine::Node* node = camera_obj ? camera_obj.Get() : &GetNode();
    engine::Camera* camera = node ? node->GetComponent<engine::Camera>() : nullptr;
    if (!camera) return;
    const engine::Vector2 screen = engine::UiSystem::Of(GetEngine()).ScreenSize();
    if (screen.y <= 0.0f) return;
    camera->SetOrthographicSize(SizeForAspect(screen.x / screen.y));
}
