/*
 * Sizes and places UI nodes in one recursive walk of the tree. On the way down a node fits its own
 * width, then its group hands widths to the children; on the way back up it fits its height and
 * the group places the children. The sizes to aim for come from LayoutUtility, which may ask a
 * group, which may ask LayoutUtility about its children in turn. Results go straight into each
 * RectTransform.
 */
#include "engine/ui/LayoutGroup.h"

#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"
#include "engine/ui/UiSystem.h"

#include <algorithm>

namespace engine {
namespace {

template <typename T>
T* Enabled(const Node& node) {
    T* component = node.GetComponent<T>();
    return component && component->Enabled() ? component : nullptr;
}

// Share of the free space put before a child: none, half or all. An alignment of value 5 gives 5 %
// 3 = 2 across, factor 1, and 5 / 3 = 1 down, factor 0.5.
float AlignFactor(int where) { return where == 0 ? 0.0f : where == 1 ? 0.5f : 1.0f; }

// Sets the size along one axis keeping the anchors (sizeDelta absorbs the difference).
void SetSizeAlong(Node& node, bool vertical, float size) {
    // With anchors at 0 and 1 in a parent 300 wide, a size of 200 gives a sizeDelta of 200 - 300 =
    // -100. With both anchors on one point the sizeDelta is the size itself.
    const Rect parent = RectLayout::ParentRect(node);
    RectTransform& t = node.Transform();
    if (vertical) t.sizeDelta.y = size - (t.anchorMax.y - t.anchorMin.y) * parent.height;
    else t.sizeDelta.x = size - (t.anchorMax.x - t.anchorMin.x) * parent.width;
}

void Visit(Node& node) {
    if (!node.ActiveSelf() || node.IsBeingDestroyed()) return;
    ContentSizeFitter* fitter = Enabled<ContentSizeFitter>(node);
    LayoutGroup* group = Enabled<LayoutGroup>(node);
    // The fitter goes before the group because LayoutHorizontal reads this node's width as the
    // space to share out.
    if (fitter && fitter->HorizontalFit() != FitMode::Unconstrained)
        SetSizeAlong(node, false, fitter->HorizontalFit() == FitMode::PreferredSize ? LayoutUtility::PreferredWidth(node) : 0.0f);
    if (group) group->LayoutHorizontal();
    for (std::size_t i = 0; i < node.ChildCount(); ++i)
        if (Node* child = node.GetChild(i)) Visit(*child);
    // Waits until the children have been visited, since the height wanted here can depend on
    // widths set further down.
    if (fitter && fitter->VerticalFit() != FitMode::Unconstrained)
        SetSizeAlong(node, true, fitter->VerticalFit() == FitMode::PreferredSize ? LayoutUtility::PreferredHeight(node) : 0.0f);
    if (group) group->LayoutVertical();
}

}  // namespace

void LayoutGroup::Awake() { UiSystem::Of(GetEngine()); }
void ContentSizeFitter::Awake() { UiSystem::Of(GetEngine()); }

// ---- LayoutUtility ---------------------------------------------------------------------------------------------

bool LayoutUtility::TakesPart(const Node& child) {
    if (!child.ActiveSelf() || child.IsBeingDestroyed()) return false;
    const LayoutElement* element = Enabled<LayoutElement>(child);
    return !element || !element->IgnoreLayout();
}

float LayoutUtility::PreferredWidth(const Node& node) {
    // Zero is a real setting and wins over the group and the graphic; only a negative value falls
    // through to them.
    if (const LayoutElement* element = Enabled<LayoutElement>(node); element && element->PreferredWidth() >= 0.0f)
        return element->PreferredWidth();
    float width = 0.0f;
    if (const LayoutGroup* group = Enabled<LayoutGroup>(node)) width = std::max(width, group->PreferredWidth());
    if (const Graphic* graphic = Enabled<Graphic>(node)) width = std::max(width, graphic->PreferredWidth());
    return width;
}

float LayoutUtility::PreferredHeight(const Node& node) {
    if (const LayoutElement* element = Enabled<LayoutElement>(node); element && element->PreferredHeight() >= 0.0f)
        return element->PreferredHeight();
    float height = 0.0f;
    if (const LayoutGroup* group = Enabled<LayoutGroup>(node)) height = std::max(height, group->PreferredHeight());
    if (const Graphic* graphic = Enabled<Graphic>(node)) height = std::max(height, graphic->PreferredHeight());
    return height;
}

void LayoutUtility::Run(Engine& engine) {
    for (Node* root : {&engine.SceneRoot(), &engine.PersistentRoot()})
        for (std::size_t i = 0; i < root->ChildCount(); ++i)
            if (Node* child = root->GetChild(i)) Visit(*child);
}

// Starts at root itself and leaves its ancestors alone, so a size that a group further up gives to
// root is not refreshed.
void LayoutUtility::Run(Node& root) { Visit(root); }

// ---- VerticalLayoutGroup ---------------------------------------------------------------------------------------

float VerticalLayoutGroup::ChildHeight(const Node& child) const {
    return controlHeight_ ? LayoutUtility::PreferredHeight(child) : RectLayout::Size(child).y;
}

float VerticalLayoutGroup::PreferredWidth() const {
    const Node& node = GetNode();
    float width = 0.0f;
    for (std::size_t i = 0; i < node.ChildCount(); ++i) {
        const Node* child = node.GetChild(i);
        if (!child || !LayoutUtility::TakesPart(*child)) continue;
        width = std::max(width, controlWidth_ ? LayoutUtility::PreferredWidth(*child) : RectLayout::Size(*child).x);
    }
    return Padding().left + Padding().right + width;
}

float VerticalLayoutGroup::PreferredHeight() const {
    const Node& node = GetNode();
    float height = 0.0f;
    int count = 0;
    for (std::size_t i = 0; i < node.ChildCount(); ++i) {
        const Node* child = node.GetChild(i);
        if (!child || !LayoutUtility::TakesPart(*child)) continue;
        height += ChildHeight(*child);
        ++count;
    }
    // Gaps lie only between children: three children of 20 with a spacing of 5 need 60 + 10 = 70
    // before padding.
    if (count > 1) height += spacing_ * static_cast<float>(count - 1);
    return Padding().top + Padding().bottom + height;
}

void VerticalLayoutGroup::LayoutHorizontal() {
    Node& node = GetNode();
    const float inner = RectLayout::Size(node).x - Padding().left - Padding().right;
    const float align = AlignFactor(static_cast<int>(ChildAlignment()) % 3);
    for (std::size_t i = 0; i < node.ChildCount(); ++i) {
        Node* child = node.GetChild(i);
        if (!child || !LayoutUtility::TakesPart(*child)) continue;
        RectTransform& t = child->Transform();
        // Read before the anchors change below, because a stretched child's size depends on them;
        // an uncontrolled child thus keeps the width it had.
        float width = RectLayout::Size(*child).x;
        if (controlWidth_) {
            const float preferred = LayoutUtility::PreferredWidth(*child);
            // A child that states no preference would vanish at width 0, so it gets the whole
            // inner width.
            width = expandWidth_ || preferred <= 0.0f ? inner : std::min(preferred, inner);
        }
        const float x = Padding().left + (inner - width) * align;
        // Anchored to the top-left corner, as every stacked child is.
        t.anchorMin.x = 0.0f;
        t.anchorMax.x = 0.0f;
        t.sizeDelta.x = width;
        // The anchored position locates the pivot, not the left edge: x = 60, width 100 and a
        // pivot of 0.5 give 110.
        t.anchoredPosition.x = x + width * t.pivot.x;
    }
}

void VerticalLayoutGroup::LayoutVertical() {
    Node& node = GetNode();
    const float inner = RectLayout::Size(node).y - Padding().top - Padding().bottom;
    float total = 0.0f;
    int count = 0;
    for (std::size_t i = 0; i < node.ChildCount(); ++i) {
        const Node* child = node.GetChild(i);
        if (!child || !LayoutUtility::TakesPart(*child)) continue;
        total += ChildHeight(*child);
        ++count;
    }
    // Keeps the gap count from going negative and the division below from dividing by zero.
    if (count == 0) return;
    total += spacing_ * static_cast<float>(count - 1);
    float extra = 0.0f;
    // Space left over is split evenly: 160 available, 100 used and three children give each 20
    // more. With total raised to inner, the alignment below has nothing left to distribute.
    if (controlHeight_ && expandHeight_ && total < inner) {
        extra = (inner - total) / static_cast<float>(count);
        total = inner;
    }
    // When the children need more than there is, the stack still starts at the top padding and
    // runs over the bottom.
    float y = Padding().top + std::max(0.0f, inner - total) * AlignFactor(static_cast<int>(ChildAlignment()) / 3);
    for (std::size_t i = 0; i < node.ChildCount(); ++i) {
        Node* child = node.GetChild(i);
        if (!child || !LayoutUtility::TakesPart(*child)) continue;
        const float height = ChildHeight(*child) + extra;
        RectTransform& t = child->Transform();
        t.anchorMin.y = 1.0f;
        t.anchorMax.y = 1.0f;
        t.sizeDelta.y = height;
        // y counts downward from the top edge while anchored positions count upward, hence the
        // minus. With y = 10, height 40 and a pivot of 0.5 the result is -30.
        t.anchoredPosition.y = -(y + height * (1.0f - t.pivot.y));
        y += height + spacing_;
    }
}

}  // namespace engine
