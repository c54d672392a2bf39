/*
 * Flattens the node trees of an engine into one sorted list of draw items. A depth-first walk
 * passes its state by value, so a clip, alpha or unit set at a node reaches its descendants but
 * not its siblings. Root canvases, nested canvases that override sorting, and particle systems
 * each open a unit, and an item only holds the index of its unit. After the walk the cameras are
 * sorted first, because the order of the units depends on them; then units get ranks, and items
 * sort by rank and sequence number.
 */
#include "engine/render/DrawList.h"

#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/SortingLayers.h"

#include <algorithm>

namespace engine {
namespace {

// Bits and not plain numbers, since one class may be of several kinds; 0 marks a class the walk
// can pass over.
enum Kind : unsigned {
    kCanvas = 1u << 0,
    kRaycaster = 1u << 1,
    kGroup = 1u << 2,
    kGraphic = 1u << 3,
    kParticles = 1u << 4,
    kMask = 1u << 5,
};

// A node's first component of each kind, as GetComponent finds them.
struct Found {
    Canvas* canvas = nullptr;
    GraphicRaycaster* raycaster = nullptr;
    CanvasGroup* group = nullptr;
    Graphic* graphic = nullptr;
    ParticleSystem* particles = nullptr;
    RectMask2D* mask = nullptr;
};

// Folds "missing" and "disabled" into null, so callers need a single test.
template <typename T>
T* Enabled(T* component) {
    return component && component->Enabled() ? component : nullptr;
}

Rect Intersect(Rect a, Rect b) {
    const float x0 = std::max(a.xMin(), b.xMin()), y0 = std::max(a.yMin(), b.yMin());
    const float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// The upright box around the transformed rectangle. All four corners count because the transform
// may rotate: a 2x1 rectangle at the origin turned a quarter counterclockwise spans x -1..0 and y
// 0..2, so the box is {-1, 0, 1, 2}.
Rect Bounds(const Affine2& m, Rect r) {
    const Vector2 p[4] = {m.Apply({r.xMin(), r.yMin()}), m.Apply({r.xMin(), r.yMax()}),
                          m.Apply({r.xMax(), r.yMax()}), m.Apply({r.xMax(), r.yMin()})};
    float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (const Vector2& q : p) {
        x0 = std::min(x0, q.x);
        x1 = std::max(x1, q.x);
        y0 = std::min(y0, q.y);
        y1 = std::max(y1, q.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

// Compares type_info addresses, which is cheap. Should a class turn up under a second address, it
// merely gets a second entry with the same bits. A class of no kind is stored too, as 0, so its
// casts aren't repeated.
unsigned DrawList::KindsOf(const Component& component) {
    const std::type_info* type = &typeid(component);
    for (const auto& [known, kinds] : kinds_)
        if (known == type) return kinds;
    auto* c = const_cast<Component*>(&component);
    const unsigned kinds = (dynamic_cast<Canvas*>(c) ? kCanvas : 0u) | (dynamic_cast<GraphicRaycaster*>(c) ? kRaycaster : 0u) |
                           (dynamic_cast<CanvasGroup*>(c) ? kGroup : 0u) | (dynamic_cast<Graphic*>(c) ? kGraphic : 0u) |
                           (dynamic_cast<ParticleSystem*>(c) ? kParticles : 0u) | (dynamic_cast<RectMask2D*>(c) ? kMask : 0u);
    kinds_.emplace_back(type, kinds);
    return kinds;
}

// Gives back an index, not a pointer, because units_ may move as it grows. A camera is listed when
// its first unit appears; a null camera means the overlay and stays out of the list.
int DrawList::AddUnit(Camera* camera, int layer, int order) {
    units_.push_back({camera, layer, order, seq_++, 0});
    if (camera && std::find(cameras_.begin(), cameras_.end(), camera) == cameras_.end()) cameras_.push_back(camera);
    return static_cast<int>(units_.size()) - 1;
}

void DrawList::Build(Engine& engine, Vector2 screenSize) {
    screen_ = screenSize;
    items_.clear();
    units_.clear();
    cameras_.clear();
    seq_ = 0;
    // Starts with unit -1, meaning "inside no canvas", and with the whole screen as the parent
    // rectangle for top-level nodes.
    State top;
    top.parentRect = {0.0f, 0.0f, screenSize.x, screenSize.y};
    // The roots themselves are not visited, only their children. Persistent nodes come second, so
    // they get higher sequence numbers and win ties by being drawn later.
    for (Node* root : {&engine.SceneRoot(), &engine.PersistentRoot()})
        for (std::size_t i = 0; i < root->ChildCount(); ++i)
            if (const Node* child = root->GetChild(i)) Visit(*child, top);

    // Passes: cameras by depth (first seen first on ties), then the overlay.
    std::stable_sort(cameras_.begin(), cameras_.end(),
                     [](const Camera* a, const Camera* b) { return a->Depth() < b->Depth(); });
    // A unit's pass is its camera's place in the sorted list; the overlay gets the place after the
    // last. With two cameras the passes are 0 and 1, and the overlay is 2.
    const auto passOf = [this](const Unit& unit) {
        if (!unit.camera) return static_cast<int>(cameras_.size());
        return static_cast<int>(std::find(cameras_.begin(), cameras_.end(), unit.camera) - cameras_.begin());
    };
    // Sorts indices and leaves units_ in place, as the items refer to units by position.
    unitOrder_.resize(units_.size());
    for (std::size_t i = 0; i < units_.size(); ++i) unitOrder_[i] = static_cast<int>(i);
    std::sort(unitOrder_.begin(), unitOrder_.end(), [&](int a, int b) {
        const Unit& ua = units_[static_cast<std::size_t>(a)];
        const Unit& ub = units_[static_cast<std::size_t>(b)];
        const int pa = passOf(ua), pb = passOf(ub);
        if (pa != pb) return pa < pb;
        if (ua.layer != ub.layer) return ua.layer < ub.layer;
        if (ua.order != ub.order) return ua.order < ub.order;
        // No two units share a sequence number, so the order is complete and an unstable sort
        // gives the same result each time.
        return ua.seq < ub.seq;
    });
    // Turns the order round into a rank per unit: an order of {2, 0, 1} gives unit 2 rank 0, unit
    // 0 rank 1 and unit 1 rank 2.
    for (std::size_t rank = 0; rank < unitOrder_.size(); ++rank)
        units_[static_cast<std::size_t>(unitOrder_[rank])].rank = static_cast<int>(rank);
    std::sort(items_.begin(), items_.end(), [this](const DrawItem& a, const DrawItem& b) {
        const int ra = units_[static_cast<std::size_t>(a.unit)].rank;
        const int rb = units_[static_cast<std::size_t>(b.unit)].rank;
        return ra != rb ? ra < rb : a.seq < b.seq;
    });
}

// The caller still has to set the graphic or particles, the unit and, for a hit target,
// raycastable.
DrawItem DrawList::PlacedItem(const Node& node, const Affine2& toScreen, Rect rect, const State& state, int seq) {
    DrawItem item;
    item.node = &node;
    item.toScreen = toScreen;
    item.rect = rect;
    item.alpha = state.alpha;
    item.canvasScale = state.canvasScale;
    item.clip = state.clip;
    item.hasClip = state.hasClip;
    item.seq = seq;
    return item;
}

void DrawList::Visit(const Node& node, State state) {
    // Leaves before the children, so an inactive node hides its whole subtree.
    if (!node.ActiveSelf() || node.IsBeingDestroyed()) return;
    Found found;
    node.ForEachComponent([&](Component& component) {
        const unsigned kinds = KindsOf(component);
        if (kinds == 0) return;
        // Each of these derives from Component alone, so a static cast finds it.
        if ((kinds & kCanvas) && !found.canvas) found.canvas = static_cast<Canvas*>(&component);
        if ((kinds & kRaycaster) && !found.raycaster) found.raycaster = static_cast<GraphicRaycaster*>(&component);
        if ((kinds & kGroup) && !found.group) found.group = static_cast<CanvasGroup*>(&component);
        if ((kinds & kGraphic) && !found.graphic) found.graphic = static_cast<Graphic*>(&component);
        if ((kinds & kParticles) && !found.particles) found.particles = static_cast<ParticleSystem*>(&component);
        if ((kinds & kMask) && !found.mask) found.mask = static_cast<RectMask2D*>(&component);
    });
    // A disabled canvas counts as none: its node is laid out like a plain one and opens no unit.
    const Canvas* canvas = Enabled(found.canvas);
    Rect rect;
    Affine2 toScreen;
    if (canvas && state.unit < 0) {
        // A root canvas: placed by the screen, drawn by its camera (or as an overlay).
        Camera* camera = canvas->RenderCamera();
        // Drops the whole subtree, particles included, before a unit is added for it.
        if (camera && (!camera->IsDrawing() || !camera->DrawsLayer(node.Layer()))) return;
        const Rect area = canvas->ScreenArea();
        state.canvasScale = canvas->ScaleFactor();
        rect = RectLayout::RootCanvasRect(area, state.canvasScale);
        toScreen = RectLayout::RootCanvasPlacement(area, state.canvasScale);
        state.camera = camera;
        // A camera's canvas is clipped to its area from the start. An overlay canvas starts
        // unclipped, and its clip is not used until a mask sets hasClip.
        state.hasClip = camera != nullptr;
        state.clip = area;
        state.unit = AddUnit(camera, SortingLayers::IndexOf(canvas->SortingLayerName()), canvas->SortingOrder());
    } else {
        const RectTransform& t = node.Transform();
        rect = RectLayout::RectInParent(t, state.parentRect);
        // The parent's transform stands on the left: a point goes first into the parent's space,
        // then to the screen.
        toScreen = state.parentToScreen * RectLayout::PlacementInParent(t, state.parentRect);
        if (canvas) {
            // Only nodes with an enabled canvas have their layer checked against the camera; plain
            // nodes inside follow their canvas.
            if (state.camera && !state.camera->DrawsLayer(node.Layer())) return;
            // Without the override the nested canvas stays in the unit around it and draws in
            // plain hierarchy order.
            if (canvas->OverrideSorting())
                state.unit = AddUnit(state.camera, SortingLayers::IndexOf(canvas->SortingLayerName()),
                                     canvas->SortingOrder());
        }
    }
    // Once switched on, this holds for all descendants, nested canvases included.
    if (state.unit >= 0 && Enabled(found.raycaster)) state.raycaster = true;
    if (const CanvasGroup* group = Enabled(found.group)) {
        // A group that ignores its parents replaces what was gathered; others combine with it.
        // Alpha 0.5 inside 0.5 gives 0.25, or 0.5 when the inner group ignores its parents.
        if (group->IgnoreParentGroups()) {
            state.alpha = group->Alpha();
            state.raycastsAllowed = group->BlocksRaycasts();
        } else {
            state.alpha *= group->Alpha();
            state.raycastsAllowed = state.raycastsAllowed && group->BlocksRaycasts();
        }
    }

    // Taken before the children are visited, so a parent draws beneath them. A graphic and a
    // particle system on one node share this number, which is harmless as they lie in different
    // units.
    const int seq = seq_++;
    if (state.unit >= 0) {
        if (Graphic* graphic = found.graphic; graphic && graphic->IsActiveAndEnabled()) {
            DrawItem item = PlacedItem(node, toScreen, rect, state, seq);
            item.graphic = graphic;
            item.raycastable = state.raycaster && state.raycastsAllowed && graphic->RaycastTarget();
            item.unit = state.unit;
            items_.push_back(item);
        }
    }
    // Needs no canvas, unlike a graphic: outside of one the camera is null, which puts the
    // particles in the overlay pass. The new unit goes to the item alone, so the children stay in
    // the canvas's unit.
    if (ParticleSystem* particles = found.particles; particles && particles->IsActiveAndEnabled()) {
        // A particle renderer sorts on its own, within the pass of the canvas it lies in.
        DrawItem item = PlacedItem(node, toScreen, rect, state, seq);
        item.particles = particles;
        item.unit = AddUnit(state.camera, SortingLayers::IndexOf(particles->SortingLayerName()),
                            particles->SortingOrder());
        items_.push_back(item);
    }
    // Comes after the node's own items, so a mask clips its descendants and not its own graphic.
    // Nested masks narrow the clip step by step.
    if (state.unit >= 0 && Enabled(found.mask)) {
        const Rect bounds = Bounds(toScreen, rect);
        state.clip = state.hasClip ? Intersect(state.clip, bounds) : bounds;
        state.hasClip = true;
    }

    state.parentRect = rect;
    state.parentToScreen = toScreen;
    for (std::size_t i = 0; i < node.ChildCount(); ++i)
        if (const Node* child = node.GetChild(i)) Visit(*child, state);
}

}  // namespace engine
