/*
 * Computes where a node's rectangle lies by walking up its parents to a root canvas or to the
 * screen. The upper functions of RectLayout apply the anchor, pivot and canvas rules to plain
 * values; the node functions feed them from the tree. LocalRect and ParentRect call each other up
 * the chain for sizes, while LocalToScreen multiplies the placements along the same chain.
 * Corners, bounding boxes and hit tests are built from those two results. Nothing is cached here,
 * so each query sees the current transforms and pays for the whole walk. The setters change only
 * anchoredPosition.
 */
#include "engine/ui/Layout.h"

#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiSystem.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {
namespace {

// The node's canvas when it is a root canvas (its rectangle is driven by the screen), else nullptr.
const Canvas* DrivingCanvas(const Node& node) {
    const Canvas* canvas = node.GetComponent<Canvas>();
    // A disabled or nested canvas does not drive its node, which is then laid out by its
    // RectTransform like any other.
    return canvas && canvas->Enabled() && canvas->IsRootCanvas() ? canvas : nullptr;
}

Rect ScreenArea(const Node& node) {
    const Vector2 size = RectLayout::ScreenSize(node);
    return {0.0f, 0.0f, size.x, size.y};
}

}  // namespace

// ---- Affine2 ---------------------------------------------------------------------------------------------------

Affine2 Affine2::Inverse() const {
    const float det = Determinant();
    // The limit is on the determinant, the product of both scales for a plain node, so a uniform
    // scale below about 1e-6 already counts as singular.
    if (std::abs(det) < 1e-12f) return {};
    const float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    // The translation is undone after the linear part, hence its own pass through the inverse.
    // With scale 2 and tx 10 the inverse has scale 0.5 and tx -5, taking 14 back to 2.
    return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
}

bool Affine2::IsAxisAligned() const {
    constexpr float kEpsilon = 1e-5f;
    // Tests only the off-diagonal terms, so a quarter turn, where they are 1 and -1, is reported
    // as not aligned.
    return std::abs(b) < kEpsilon && std::abs(c) < kEpsilon;
}

Affine2 Affine2::Rotation(float degrees) {
    // Returns an exact identity for unrotated nodes, without trigonometry.
    if (degrees == 0.0f) return {};
    const float radians = degrees * std::numbers::pi_v<float> / 180.0f;
    const float cosine = std::cos(radians), sine = std::sin(radians);
    return {cosine, sine, -sine, cosine, 0, 0};
}

Affine2 Affine2::Placement(Vector2 position, float degrees, Vector2 scale) {
    // Scaling comes first, along the node's own axes, then the rotation. Neither moves the origin,
    // so the pivot's position can simply be written into tx and ty.
    Affine2 m = Rotation(degrees) * Scaling(scale.x, scale.y);
    m.tx = position.x;
    m.ty = position.y;
    return m;
}

// ---- RectLayout ------------------------------------------------------------------------------------------------

Vector2 RectLayout::ScreenSize(const Node& node) {
    if (const UiSystem* ui = UiSystem::Find(node.GetEngine())) return ui->ScreenSize();
    const Vector2Int size = node.GetEngine().ScreenSize();
    return {static_cast<float>(size.x), static_cast<float>(size.y)};
}

Rect RectLayout::RectInParent(const RectTransform& t, Rect parent) {
    // Only the parent's size matters here, not its origin. Anchors 0 to 1 in a parent 800 wide
    // with sizeDelta.x -40 give a width of 760; with pivot 0.5 the rectangle starts at -380.
    const float w = (t.anchorMax.x - t.anchorMin.x) * parent.width + t.sizeDelta.x;
    const float h = (t.anchorMax.y - t.anchorMin.y) * parent.height + t.sizeDelta.y;
    return {-t.pivot.x * w, -t.pivot.y * h, w, h};
}

Vector2 RectLayout::PositionInParent(const RectTransform& t, Rect p) {
    const Vector2 anchorMin{p.x + t.anchorMin.x * p.width, p.y + t.anchorMin.y * p.height};
    const Vector2 anchorMax{p.x + t.anchorMax.x * p.width, p.y + t.anchorMax.y * p.height};
    // The pivot picks the point between the anchors. For a parent from -400 to 400, anchors 0 to 1
    // and pivot 0.25, the reference is -200, and an anchoredPosition.x of 10 puts the pivot at
    // -190.
    const Vector2 reference{anchorMin.x + (anchorMax.x - anchorMin.x) * t.pivot.x,
                            anchorMin.y + (anchorMax.y - anchorMin.y) * t.pivot.y};
    return reference + t.anchoredPosition;
}

Affine2 RectLayout::PlacementInParent(const RectTransform& t, Rect parentRect) {
    return Affine2::Placement(PositionInParent(t, parentRect), t.localRotation, {t.localScale.x, t.localScale.y});
}

Rect RectLayout::RootCanvasRect(Rect area, float scale) {
    // Written as a negated test so that NaN falls back to 1 along with zero and negative scales.
    if (!(scale > 0.0f)) scale = 1.0f;
    const float w = area.width / scale, h = area.height / scale;
    // A 1920 by 1080 area at scale 2 gives a 960 by 540 rectangle starting at (-480, -270). The
    // area's own origin enters only in RootCanvasPlacement.
    return {-w / 2, -h / 2, w, h};
}

Affine2 RectLayout::RootCanvasPlacement(Rect area, float scale) {
    // Must use the same fallback as RootCanvasRect, or the scaled rectangle would no longer cover
    // the area.
    if (!(scale > 0.0f)) scale = 1.0f;
    return Affine2::Translation(area.center()) * Affine2::Scaling(scale, scale);
}

Rect RectLayout::LocalRect(const Node& node) {
    if (const Canvas* canvas = DrivingCanvas(node)) return RootCanvasRect(canvas->ScreenArea(), canvas->ScaleFactor());
    return RectInParent(node.Transform(), ParentRect(node));
}

Rect RectLayout::ParentRect(const Node& node) {
    if (const Node* parent = node.Parent()) return LocalRect(*parent);
    return ScreenArea(node);
}

Vector2 RectLayout::LocalPosition(const Node& node) { return PositionInParent(node.Transform(), ParentRect(node)); }

void RectLayout::SetLocalPosition(Node& node, Vector2 position) {
    // anchoredPosition is a plain offset in the parent's space, so adding the difference is enough
    // and the anchors need no undoing. Moving from 105 to 130 adds 25.
    node.Transform().anchoredPosition += position - LocalPosition(node);
}

Affine2 RectLayout::LocalToParent(const Node& node) {
    if (const Canvas* canvas = DrivingCanvas(node)) return RootCanvasPlacement(canvas->ScreenArea(), canvas->ScaleFactor());
    return PlacementInParent(node.Transform(), ParentRect(node));
}

Affine2 RectLayout::LocalToScreen(const Node& node) {
    if (DrivingCanvas(node)) return LocalToParent(node);  // a root canvas ignores what is above it
    // The right-hand map applies first: node to parent, then parent to screen.
    if (const Node* parent = node.Parent()) return LocalToScreen(*parent) * LocalToParent(node);
    return LocalToParent(node);
}

Vector2 RectLayout::TransformPoint(const Node& node, Vector2 localPoint) {
    return LocalToScreen(node).Apply(localPoint);
}

Vector2 RectLayout::InverseTransformPoint(const Node& node, Vector2 screenPoint) {
    return LocalToScreen(node).Inverse().Apply(screenPoint);
}

Vector2 RectLayout::WorldPosition(const Node& node) { return TransformPoint(node, {0.0f, 0.0f}); }

void RectLayout::SetWorldPosition(Node& node, Vector2 screenPoint) {
    Vector2 inParent = screenPoint;
    if (DrivingCanvas(node)) return;  // the screen places a root canvas
    // Without a parent the point is used as it is, because a top-level node lays out against a
    // screen area starting at (0, 0).
    if (const Node* parent = node.Parent()) inParent = InverseTransformPoint(*parent, screenPoint);
    SetLocalPosition(node, inParent);
}

std::array<Vector2, 4> RectLayout::WorldCorners(const Node& node) {
    const Rect r = LocalRect(node);
    const Affine2 m = LocalToScreen(node);
    return {m.Apply({r.xMin(), r.yMin()}), m.Apply({r.xMin(), r.yMax()}), m.Apply({r.xMax(), r.yMax()}),
            m.Apply({r.xMax(), r.yMin()})};
}

Rect RectLayout::ScreenRect(const Node& node) {
    const auto corners = WorldCorners(node);
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    // All four corners are compared because rotation or a negative scale can make any of them the
    // extreme one.
    for (const Vector2& p : corners) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

Rect RectLayout::ScreenRectTopLeft(const Node& node) {
    const Rect r = ScreenRect(node);
    // The top edge becomes the new origin: on a screen 1080 high, a box at y 100 with height 50
    // moves to y 930.
    return {r.x, ScreenSize(node).y - r.yMax(), r.width, r.height};
}

bool RectLayout::ScreenPointToLocalPoint(const Node& node, Vector2 screenPoint, Vector2& localPoint) {
    const Affine2 m = LocalToScreen(node);
    // Uses the same limit as Inverse, so its identity fallback is never taken here. On false,
    // localPoint is left unchanged.
    if (std::abs(m.Determinant()) < 1e-12f) return false;
    localPoint = m.Inverse().Apply(screenPoint);
    return true;
}

bool RectLayout::RectangleContainsScreenPoint(const Node& node, Vector2 screenPoint) {
    Vector2 local;
    if (!ScreenPointToLocalPoint(node, screenPoint, local)) return false;
    const Rect r = LocalRect(node);
    // The test runs in local space, where the rectangle is upright whatever the rotation. Edges
    // count as inside, so a point on a border shared by two nodes can hit both.
    return local.x >= r.xMin() && local.x <= r.xMax() && local.y >= r.yMin() && local.y <= r.yMax();
}

}  // namespace engine
