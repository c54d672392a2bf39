/*
 * Answers the board questions puzzle controllers share, from the registered fields. Neighbour and
 * bounds checks go to the board geometry functions, while brick positions combine the field's
 * current size, the cell counts and the template's pivot.
 */
#include "core/BaseGameController.h"
#include "core/CoreComponents.h"

#include "core/BoardGeometry.h"

#include "engine/anim/Animator.h"
#include "engine/template/ComponentRegistry.h"
#include "engine/ui/Layout.h"

void RegisterBaseGameControllerType() {
    engine::RegisterComponent<BaseGameController>("BaseGameController")
        .Field("bricksCount", &BaseGameController::bricksCount)
        .Field("fieldTransform", &BaseGameController::fieldTransform)
        .Field("brickTemplate", &BaseGameController::brickTemplate)
        .Field("coinProbability", &BaseGameController::coinProbability)
        .Field("fieldAnimator", &BaseGameController::fieldAnimator);
}

std::vector<engine::Vector2Int> BaseGameController::GetAdjacentCoords(engine::Vector2Int coords) const {
    // The :: is needed because this member hides the free function of the same name.
    return ::GetAdjacentCoords(coords, bricksCount);
}

engine::Vector2 BaseGameController::GetBrickPosition(engine::Vector2 coords) const {
    const engine::Vector2 size = FieldSize();
    // A count of zero gives a zero-wide cell instead of a division by zero.
    const float cellWidth = bricksCount.x > 0 ? size.x / static_cast<float>(bricksCount.x) : 0.0f;
    const float cellHeight = bricksCount.y > 0 ? size.y / static_cast<float>(bricksCount.y) : 0.0f;
    const engine::Vector2 pivot = BrickPivot();
    // On a 500 x 500 field of 5 x 5 cells with pivot 0.5, coords (2, 5) give (250, 550), half a
    // cell above the top edge.
    return {coords.x * cellWidth + cellWidth * pivot.x, coords.y * cellHeight + cellHeight * pivot.y};
}

bool BaseGameController::IsInside(engine::Vector2Int cell) const { return IsInsideBoard(cell, bricksCount); }

engine::Vector2 BaseGameController::FieldSize() const {
    const engine::Node* field = fieldTransform.Get();
    return field ? engine::RectLayout::Size(*field) : engine::Vector2{};
}

engine::Vector2 BaseGameController::BrickPivot() const {
    // A node takes precedence; otherwise the pivot is read from the template's JSON, and a
    // malformed one falls through to the centre.
    if (const engine::Node* node = brickTemplate.GetNode()) return node->Transform().pivot;
    if (const auto& templ = brickTemplate.GetTemplate()) {
        const nlohmann::json& rect = templ->Root().value("rect", nlohmann::json::object());
        const nlohmann::json& pivot = rect.value("pivot", nlohmann::json::array({0.5, 0.5}));
        if (pivot.is_array() && pivot.size() == 2 && pivot[0].is_number() && pivot[1].is_number())
            return {pivot[0].get<float>(), pivot[1].get<float>()};
    }
    return {0.5f, 0.5f};
}
