/*
 * Places a nested canvas in the sorting order of its view.
 */
#include "ui/CanvasLayer.h"

#include "engine/ui/Canvas.h"
#include "ui/UIManager.h"

namespace UI {

void CanvasLayer::RefreshLayer(int targetLayer) {
    if (!selfCanvas) selfCanvas = engine::HandleOf(GetComponent<engine::Canvas>());
    engine::Canvas* canvas = selfCanvas.Get();
    if (!canvas) return;
    canvas->SetSortingLayerName(UIManager::LAYER_FORWARD_UI);
    // View order 100 and sibling index 2 give 103; the +1 lifts even the first child above the
    // view.
    canvas->SetSortingOrder(targetLayer + GetNode().SiblingIndex() + 1);
}

}  // namespace UI
