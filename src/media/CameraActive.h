#pragma once
// Fits the game camera to the screen's shape: taller screens see more of the board's surroundings.

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace engine {
class Node;
}

class CameraActive : public engine::Component {
public:
    static constexpr float kSizeFactor = 0.7864197f;

    engine::Handle<engine::Node> camera_obj;  // the node with the camera (this one when unset)

    // The orthographic size for a screen of aspect width / height.
    static float SizeForAspect(float aspect);

protected:
    void Awake() override;
};
