#pragma once
// Everything the UI draws this frame, in draw order: cameras by depth (each with its canvases sorted by sorting
// layer, sorting order, hierarchy), then the screen-overlay canvases; within a canvas, hierarchy order. The
// renderer draws it front to back; the event system hit-tests it back to front, so what is hit is what is
// seen on top. Rebuilt on demand; its buffers are reused, so an unchanged tree builds without allocating.

#include "engine/core/Math.h"
#include "engine/ui/Layout.h"

#include <cstdint>
#include <typeinfo>
#include <utility>
#include <vector>

namespace engine {

class Camera;
class Component;
class Engine;
class Graphic;
class Node;
class ParticleSystem;

struct DrawItem {
    Graphic* graphic = nullptr;          // one of these two is set
    ParticleSystem* particles = nullptr;
    const Node* node = nullptr;
    Affine2 toScreen;                    // local space → screen pixels (y up)
    Rect rect;                           // the node's local rectangle
    float alpha = 1.0f;                  // canvas-group alpha
    float canvasScale = 1.0f;            // pixels per design unit of its canvas
    Rect clip;                           // screen pixels (y up), when hasClip
    bool hasClip = false;
    bool raycastable = false;            // a hit target: raycast target, groups let hits through, canvas takes hits
    int unit = 0;
    int seq = 0;                         // hierarchy order
};

class DrawList {
public:
    // Walks the tree of `engine` for a screen of `screenSize` pixels.
    void Build(Engine& engine, Vector2 screenSize);
    const std::vector<DrawItem>& Items() const { return items_; }
    // The camera that draws an item (nullptr for overlay items).
    Camera* CameraOf(const DrawItem& item) const { return units_[static_cast<std::size_t>(item.unit)].camera; }

private:
    struct Unit {
        Camera* camera = nullptr;
        int layer = 0;
        int order = 0;
        int seq = 0;
        int rank = 0;
    };
    struct State {
        Rect parentRect;
        Affine2 parentToScreen;
        int unit = -1;
        Camera* camera = nullptr;
        float canvasScale = 1.0f;
        float alpha = 1.0f;
        bool raycastsAllowed = true;
        bool raycaster = false;
        bool hasClip = false;
        Rect clip;
    };
    void Visit(const Node& node, State state);
    // An item at the node's place with what the walk has gathered (alpha, scale, clip); what it draws is left.
    static DrawItem PlacedItem(const Node& node, const Affine2& toScreen, Rect rect, const State& state, int seq);
    int AddUnit(Camera* camera, int layer, int order);
    // Which of the kinds the walk looks for a component's class is (bits of Kind), found once per class: the
    // walk meets every node each frame, and six searches of a node's components by dynamic_cast cost more than
    // the rest of it.
    unsigned KindsOf(const Component& component);

    std::vector<std::pair<const std::type_info*, unsigned>> kinds_;

    Vector2 screen_;
    std::vector<DrawItem> items_;
    std::vector<Unit> units_;
    std::vector<Camera*> cameras_;
    std::vector<int> unitOrder_;
    int seq_ = 0;
};

}  // namespace engine
