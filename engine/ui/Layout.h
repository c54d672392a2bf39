#pragma once
// Rectangle-transform maths: where a node's rectangle lies, in its parent, in its canvas and on the screen.
//
// Spaces:
//   local   — the node's own space: its pivot at the origin, y up, design units (LocalRect is its rectangle);
//   screen  — pixels of the screen, origin lower-left, y up (PointerEvent::position on the design canvas);
//   world   — the same as screen: positions handed between nodes of different canvases are screen points.
// A node's pivot sits at anchoredPosition from its anchors' reference point (the anchors' span interpolated at
// the pivot); its size is the anchors' span plus sizeDelta; scale and rotation (degrees, counter-clockwise)
// turn it about its pivot. A root canvas covers the screen area of its render mode divided by its scale factor,
// centred, whatever its RectTransform says. A top-level node outside any canvas lays out against the screen.

#include "engine/core/Math.h"
#include "engine/core/RectTransform.h"

#include <array>

namespace engine {

class Node;

// A 2D affine map: (x, y) → (a·x + c·y + tx, b·x + d·y + ty).
struct Affine2 {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    constexpr Vector2 Apply(Vector2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // Applies the linear part only (directions, sizes).
    constexpr Vector2 ApplyVector(Vector2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
    // this ∘ other: first `other`, then this.
    constexpr Affine2 operator*(const Affine2& o) const {
        return {a * o.a + c * o.b, b * o.a + d * o.b, a * o.c + c * o.d, b * o.c + d * o.d,
                a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    constexpr float Determinant() const { return a * d - b * c; }
    // The inverse map; identity when this one is singular (a zero scale).
    Affine2 Inverse() const;
    // True when the map keeps rectangles axis-aligned (no rotation or skew; flips allowed).
    bool IsAxisAligned() const;

    static constexpr Affine2 Translation(Vector2 t) { return {1, 0, 0, 1, t.x, t.y}; }
    static constexpr Affine2 Scaling(float sx, float sy) { return {sx, 0, 0, sy, 0, 0}; }
    static Affine2 Rotation(float degrees);
    // Translate(position) · Rotate(degrees) · Scale(scale): how a node sits in its parent.
    static Affine2 Placement(Vector2 position, float degrees, Vector2 scale);
};

class RectLayout {
public:
    // ---- The rules on their own (a transform against a given parent rectangle) ----
    // The rectangle in its own space.
    static Rect RectInParent(const RectTransform& transform, Rect parentRect);
    // Where the pivot sits in the parent's space.
    static Vector2 PositionInParent(const RectTransform& transform, Rect parentRect);
    // The node's local space → the parent's space.
    static Affine2 PlacementInParent(const RectTransform& transform, Rect parentRect);
    // A root canvas's rectangle and placement on a screen area at a scale factor.
    static Rect RootCanvasRect(Rect screenArea, float scaleFactor);
    static Affine2 RootCanvasPlacement(Rect screenArea, float scaleFactor);

    // ---- Nodes in the tree ----
    // The node's rectangle in its own space (pivot at the origin).
    static Rect LocalRect(const Node& node);
    static Vector2 Size(const Node& node) { const Rect r = LocalRect(node); return {r.width, r.height}; }
    // The rectangle `node` lays out against: its parent's local rectangle, or the screen area for a top-level
    // node outside any canvas.
    static Rect ParentRect(const Node& node);
    // Where the pivot sits in the parent's local space.
    static Vector2 LocalPosition(const Node& node);
    // Moves the node so its pivot sits at `position` of the parent's local space (changes anchoredPosition).
    static void SetLocalPosition(Node& node, Vector2 position);

    // Node's local space → its parent's local space.
    static Affine2 LocalToParent(const Node& node);
    // Node's local space → screen pixels (origin lower-left, y up).
    static Affine2 LocalToScreen(const Node& node);
    static Vector2 TransformPoint(const Node& node, Vector2 localPoint);
    static Vector2 InverseTransformPoint(const Node& node, Vector2 screenPoint);

    // The pivot in screen pixels (the node's world position).
    static Vector2 WorldPosition(const Node& node);
    // Places the pivot at a screen point (changes anchoredPosition).
    static void SetWorldPosition(Node& node, Vector2 screenPoint);
    // The rectangle's corners on the screen: lower-left, upper-left, upper-right, lower-right.
    static std::array<Vector2, 4> WorldCorners(const Node& node);
    // The screen-aligned bounding box of the corners (origin lower-left, y up).
    static Rect ScreenRect(const Node& node);
    // The same box with the origin top-left and y down (the drawing space, and where design taps are given).
    static Rect ScreenRectTopLeft(const Node& node);

    // The screen point as a point of the node's local space; false when the node is squashed to nothing.
    static bool ScreenPointToLocalPoint(const Node& node, Vector2 screenPoint, Vector2& localPoint);
    // True when the screen point lies inside the node's (rotated, scaled) rectangle.
    static bool RectangleContainsScreenPoint(const Node& node, Vector2 screenPoint);

    // The screen size the UI lays out against (the engine's drawing canvas unless a test set another).
    static Vector2 ScreenSize(const Node& node);
    // A point with the origin top-left and y down ↔ lower-left and y up, on a screen of `screenHeight`.
    static Vector2 FlipY(Vector2 point, float screenHeight) { return {point.x, screenHeight - point.y}; }
};

}  // namespace engine
