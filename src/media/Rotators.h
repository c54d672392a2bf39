#pragma once
// Simple motion: a steady turn, and children laid out on a circle.

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

#include <vector>

namespace engine {
class Node;
}

// Turns the object about z by 100 degrees a second (backwards when `isForward` is false), from its start turn.
class AutoRotation : public engine::Component {
public:
    static constexpr float kDegreesPerSecond = 100.0f;
    float angle = 0.0f;   // the current turn, degrees
    float speed = 100.0f;  // unused: the turn rate is fixed
    bool isForward = true;

protected:
    void Start() override;
    void Update() override;
};

// Turns the object about its vertical (y) axis by 100 degrees a second. The canvas is flat, so the turn shows as
// the width it would have under the orthographic camera: the x scale follows the cosine of the angle.
class Rotate : public engine::Component {
public:
    float angle = 0.0f;  // the current turn, degrees

protected:
    void Start() override;
    void Update() override;

private:
    float baseScaleX_ = 1.0f;
};

// Places the children of `root` evenly on a circle of `radius`, each turned to face outwards.
class UGUICircle : public engine::Component {
public:
    engine::Handle<engine::Node> root;  // this object when unset
    float radius = 100.0f;
    bool isForward = true;
    std::vector<engine::Handle<engine::Node>> objs;  // the children placed by the last Refresh

    void Refresh();

protected:
    void Start() override { Refresh(); }
};
