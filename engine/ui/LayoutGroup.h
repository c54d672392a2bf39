#pragma once
// Automatic layout: a VerticalLayoutGroup stacks its active children from the top (padding, spacing, child
// alignment, optionally sizing them); a ContentSizeFitter sizes its own rectangle to its preferred size (what
// its layout group or graphic wants); a LayoutElement overrides a child's preferred size or takes it out of
// the layout. The UI system runs the layout before each draw and each hit test: widths first (top down), then
// heights and positions (bottom up), so a list whose rows grow still fits in the same frame.

#include "engine/core/Component.h"
#include "engine/ui/Text.h"

namespace engine {

class Node;

struct RectOffset {
    float left = 0, right = 0, top = 0, bottom = 0;
    friend bool operator==(RectOffset, RectOffset) = default;
};

class LayoutElement : public Component {
public:
    LayoutElement() = default;
    bool IgnoreLayout() const { return ignoreLayout_; }
    void SetIgnoreLayout(bool ignore) { ignoreLayout_ = ignore; }
    // Negative: not set (the graphic or layout group decides).
    float PreferredWidth() const { return preferredWidth_; }
    void SetPreferredWidth(float width) { preferredWidth_ = width; }
    float PreferredHeight() const { return preferredHeight_; }
    void SetPreferredHeight(float height) { preferredHeight_ = height; }

private:
    bool ignoreLayout_ = false;
    float preferredWidth_ = -1.0f;
    float preferredHeight_ = -1.0f;
};

class LayoutGroup : public Component {
public:
    const RectOffset& Padding() const { return padding_; }
    void SetPadding(RectOffset padding) { padding_ = padding; }
    TextAnchor ChildAlignment() const { return childAlignment_; }
    void SetChildAlignment(TextAnchor alignment) { childAlignment_ = alignment; }

    virtual float PreferredWidth() const = 0;
    virtual float PreferredHeight() const = 0;
    // Sets the children's widths (the node's own width is final by now).
    virtual void LayoutHorizontal() = 0;
    // Sets the children's heights and places them (the children's sizes are final by now).
    virtual void LayoutVertical() = 0;

protected:
    LayoutGroup() = default;
    void Awake() override;

private:
    RectOffset padding_;
    TextAnchor childAlignment_ = TextAnchor::UpperLeft;
};

class VerticalLayoutGroup : public LayoutGroup {
public:
    VerticalLayoutGroup() = default;

    float Spacing() const { return spacing_; }
    void SetSpacing(float spacing) { spacing_ = spacing; }
    // The group sets the children's widths / heights (to their preferred sizes, or the whole width when
    // force-expanded); otherwise it only places them.
    bool ChildControlWidth() const { return controlWidth_; }
    void SetChildControlWidth(bool control) { controlWidth_ = control; }
    bool ChildControlHeight() const { return controlHeight_; }
    void SetChildControlHeight(bool control) { controlHeight_ = control; }
    bool ChildForceExpandWidth() const { return expandWidth_; }
    void SetChildForceExpandWidth(bool expand) { expandWidth_ = expand; }
    bool ChildForceExpandHeight() const { return expandHeight_; }
    void SetChildForceExpandHeight(bool expand) { expandHeight_ = expand; }

    float PreferredWidth() const override;
    float PreferredHeight() const override;
    void LayoutHorizontal() override;
    void LayoutVertical() override;

private:
    float ChildHeight(const Node& child) const;

    float spacing_ = 0.0f;
    bool controlWidth_ = true;
    bool controlHeight_ = true;
    bool expandWidth_ = true;
    bool expandHeight_ = false;
};

enum class FitMode : int { Unconstrained = 0, MinSize = 1, PreferredSize = 2 };

class ContentSizeFitter : public Component {
public:
    ContentSizeFitter() = default;
    FitMode HorizontalFit() const { return horizontalFit_; }
    void SetHorizontalFit(FitMode fit) { horizontalFit_ = fit; }
    FitMode VerticalFit() const { return verticalFit_; }
    void SetVerticalFit(FitMode fit) { verticalFit_ = fit; }

protected:
    void Awake() override;

private:
    FitMode horizontalFit_ = FitMode::Unconstrained;
    FitMode verticalFit_ = FitMode::PreferredSize;
};

// Preferred sizes as the layout sees them: a LayoutElement's setting, else the larger of the layout group's
// and the graphic's (0 with neither).
class LayoutUtility {
public:
    static float PreferredWidth(const Node& node);
    static float PreferredHeight(const Node& node);
    // Children that take part in layout: active, and not ignoring layout.
    static bool TakesPart(const Node& child);
    // Runs the layout over the whole tree of the engine (see the top of this file).
    static void Run(Engine& engine);
    // Runs it for one subtree only (a list just filled).
    static void Run(Node& root);
};

}  // namespace engine
