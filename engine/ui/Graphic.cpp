/*
 * Finds the canvas a graphic belongs to and supplies the default rectangular hit test.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/Node.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiSystem.h"

namespace engine {

void Graphic::Awake() { UiSystem::Of(GetEngine()); }

Canvas* Graphic::GetCanvas() const {
    // Begins at the graphic's own node and stops short of the root node.
    for (const Node* node = &GetNode(); node && !node->IsRoot(); node = node->Parent()) {
        Canvas* canvas = node->GetComponent<Canvas>();
        if (canvas && canvas->Enabled()) return canvas;
    }
    return nullptr;
}

bool Graphic::HitTest(Vector2 localPoint, Rect r) const {
    // Edges count as inside, so a point on a shared edge hits both neighbours.
    return localPoint.x >= r.xMin() && localPoint.x <= r.xMax() && localPoint.y >= r.yMin() &&
           localPoint.y <= r.yMax();
}

}  // namespace engine
