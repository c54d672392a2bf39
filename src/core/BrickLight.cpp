/*
 * Drives a brick's outline by switching its side and corner nodes on and off. Setting a side
 * leaves the corners alone, so CheckCornor has to run once all four sides are set. Waking hides
 * every piece that exists.
 */
#include "core/BrickLight.h"
#include "core/CoreComponents.h"

#include "engine/template/ComponentRegistry.h"

void RegisterBrickLightType() {
    engine::RegisterComponent<BrickLight>("BrickLight")
        .Field("left", &BrickLight::left)
        .Field("right", &BrickLight::right)
        .Field("top", &BrickLight::top)
        .Field("bottom", &BrickLight::bottom)
        .Field("leftTop", &BrickLight::leftTop)
        .Field("rightTop", &BrickLight::rightTop)
        .Field("leftBottom", &BrickLight::leftBottom)
        .Field("rightBottom", &BrickLight::rightBottom);
}

bool BrickLight::IsShown(const engine::Handle<engine::Node>& piece) {
    const engine::Node* node = piece.Get();
    return node && node->ActiveSelf();
}

void BrickLight::Show(const engine::Handle<engine::Node>& piece, bool value) {
    engine::Node* node = piece.Get();
    // A missing piece is skipped, and SetActive is called only when the node's own flag differs.
    if (node && node->ActiveSelf() != value) node->SetActive(value);
}

void BrickLight::SetLeft(bool value) {
    _left = value;
    Show(left, value);
}

void BrickLight::SetRight(bool value) {
    _right = value;
    Show(right, value);
}

void BrickLight::SetTop(bool value) {
    _top = value;
    Show(top, value);
}

void BrickLight::SetBottom(bool value) {
    _bottom = value;
    Show(bottom, value);
}

void BrickLight::HideAll() {
    SetLeft(false);
    SetRight(false);
    SetTop(false);
    SetBottom(false);
    HideAllCornor();
}

void BrickLight::HideAllCornor() {
    Show(leftTop, false);
    Show(rightTop, false);
    Show(leftBottom, false);
    Show(rightBottom, false);
}

void BrickLight::CheckCornor() {
    HideAllCornor();
    // Sides are read from their nodes, not the stored values, so a side without a piece counts as
    // hidden and keeps its corners hidden. With left and top shown, only leftTop appears.
    Show(leftTop, Left() && Top());
    Show(rightTop, Right() && Top());
    Show(leftBottom, Left() && Bottom());
    Show(rightBottom, Right() && Bottom());
}

void BrickLight::Awake() {
    HideAll();
    CheckCornor();
}
