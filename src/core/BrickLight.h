#pragma once
// BrickLight: the selection outline of one brick. Four side pieces and up to four outer corner pieces; the
// pieces of every brick of a selected group together draw the group's outer border (a side shows exactly
// where the neighbouring cell is not in the group). The object lives beside the board, not inside its brick.

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Node.h"

class BrickLight : public engine::Component {
public:
    // The side pieces (required) and the outer corners (each optional).
    engine::Handle<engine::Node> left, right, top, bottom;
    engine::Handle<engine::Node> leftTop, rightTop, leftBottom, rightBottom;

    // Each side: setting stores the value and shows or hides its piece (only on a change); reading answers
    // whether the piece is visible.
    bool Left() const { return IsShown(left); }
    void SetLeft(bool value);
    bool Right() const { return IsShown(right); }
    void SetRight(bool value);
    bool Top() const { return IsShown(top); }
    void SetTop(bool value);
    bool Bottom() const { return IsShown(bottom); }
    void SetBottom(bool value);

    // Hides the four sides, then every corner.
    void HideAll();
    // Hides the corners that exist.
    void HideAllCornor();
    // Shows each existing corner exactly when both of its sides are shown; inner corners get no piece.
    void CheckCornor();

protected:
    void Awake() override;

private:
    static bool IsShown(const engine::Handle<engine::Node>& piece);
    static void Show(const engine::Handle<engine::Node>& piece, bool value);

    // Last value set for each side.
    bool _left = false, _right = false, _top = false, _bottom = false;
};
