#pragma once
// BaseGameController: what every puzzle controller shares: the board area, its size in cells, the brick
// template, and the two geometry rules (neighbours, cell positions). Cells are (x, y), x the column from the
// left and y the row from the bottom; positions are anchored positions from the board's lower-left corner.

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/template/Prefab.h"

#include <vector>

namespace engine {
class Animator;
}

class BaseGameController : public engine::Component {
public:
    // Raised by OnGameOver (the alternate mode's end); raising it with no listener is fine.
    engine::Event<> GameOver;

    // ---- layout ----
    engine::Vector2Int bricksCount{5, 5};           // columns, rows
    engine::Handle<engine::Node> fieldTransform;    // the board area; bricks are its children
    engine::Prefab brickTemplate;                   // what every brick is made from
    float coinProbability = 0.0f;                   // the alternate mode's
    engine::Handle<engine::Animator> fieldAnimator;  // an animator of the board area

    // The neighbours of `coords` in the order every search breaks ties by: above, below, left, right;
    // only cells on the board.
    virtual std::vector<engine::Vector2Int> GetAdjacentCoords(engine::Vector2Int coords) const;
    // The anchored position of a brick at `coords` (any values: rows above the board give drop-in starts):
    // the cell's corner plus the brick template's pivot share of the cell.
    virtual engine::Vector2 GetBrickPosition(engine::Vector2 coords) const;

    // Whether `cell` lies on the board.
    bool IsInside(engine::Vector2Int cell) const;

protected:
    BaseGameController() = default;
    void OnGameOver() { GameOver.Invoke(); }

    // The board area's size in units (0 × 0 without one).
    engine::Vector2 FieldSize() const;
    // The pivot of the brick template's rectangle (centre when it has none).
    engine::Vector2 BrickPivot() const;
};
