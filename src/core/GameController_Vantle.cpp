// The board of the puzzle controller: access, spawning, layout arrays, and the searches over it.
#include "core/GameController_Vantle.h"
#include "core/CoreComponents.h"

#include "core/BoardGeometry.h"

#include "lang/LocalizedText.h"

#include "engine/core/Log.h"
#include "engine/template/ComponentRegistry.h"
#include "engine/ui/Image.h"

#include <utility>

// Ties the controller's fields to their names in the template registry, then keeps the board:
// which brick stands in which cell, how a brick is made and placed, and how the board is read.
// LoadGame goes through Spawn, and Spawn through Set, so that a brick's entry in `field` and its
// own `pos` change together. For any rule, BoardNumbers copies the board into plain numbers,
// core/rules answers in cells, and the searches turn those back into board cells or bricks.
// StartGame must have Clear destroy the old nodes and then empty `field` before new bricks are
// spawned.
void RegisterGameControllerType() {
    engine::RegisterComponent<GameController_Vantle>("GameController_Vantle")
        .Base<BaseGameController>()
        .Field("UI_ComboBox", &GameController_Vantle::UI_ComboBox)
        .Field("TextEffect_image", &GameController_Vantle::TextEffect_image)
        .Field("ComboEffectStartCnt", &GameController_Vantle::ComboEffectStartCnt)
        .Field("comboTxt", &GameController_Vantle::comboTxt)
        .Field("scorePop", &GameController_Vantle::scorePop)
        .Field("overTip", &GameController_Vantle::overTip)
        .Field("guideTxt", &GameController_Vantle::guideTxt)
        .Field("hand", &GameController_Vantle::hand)
        .Field("mask", &GameController_Vantle::mask);
}

namespace {
// Whatever uses the controller has the puzzle's components in the registry before any template is built.
[[maybe_unused]] const bool kRegistered = (RegisterCoreComponents(), true);
}  // namespace

// Null has several meanings here: a cell off the board, an empty cell, or a `field` not yet sized.
// Callers that must tell them apart test IsInside first.
NumberedBrick* GameController_Vantle::Get(int x, int y) const {
    if (!IsInside({x, y})) return nullptr;
    const std::size_t index = Index(x, y);
    return index < field.size() ? field[index].Get() : nullptr;
}

// Writes only the cell it is given. A brick that moves must have its old cell emptied by the
// caller, as Normalize does, or it would stand in two cells. A brick that is taken off keeps its
// last `pos`.
void GameController_Vantle::Set(int x, int y, NumberedBrick* brick) {
    if (!IsInside({x, y})) {
        engine::Log::Error("GameController_Vantle: cell (" + std::to_string(x) + ", " + std::to_string(y) +
                           ") is off the board");
        return;
    }
    const std::size_t index = Index(x, y);
    if (field.size() != static_cast<std::size_t>(bricksCount.x * bricksCount.y))
        field.resize(static_cast<std::size_t>(bricksCount.x * bricksCount.y));
    field[index] = brick ? engine::HandleOf(brick) : engine::Handle<NumberedBrick>{};
    if (brick) brick->pos = {x, y};
}

void GameController_Vantle::ForEach(const std::function<void(NumberedBrick*)>& action) const {
    if (!action) return;
    for (int x = 0; x < bricksCount.x; ++x) {
        for (int y = 0; y < bricksCount.y; ++y) action(Get(x, y));
    }
}

// Searches the cells instead of trusting `brick->pos`, because a brick that has left the board
// still carries the cell it last stood in. OnClick relies on the (-1, -1) to ignore taps on such
// bricks.
engine::Vector2Int GameController_Vantle::GetV2Int(const NumberedBrick* brick) const {
    if (!brick) return {-1, -1};
    for (int x = 0; x < bricksCount.x; ++x) {
        for (int y = 0; y < bricksCount.y; ++y) {
            if (Get(x, y) == brick) return brick->pos;
        }
    }
    return {-1, -1};
}

NumberedBrick* GameController_Vantle::Spawn(engine::Vector2Int cell, int number) {
    engine::Node* parent = fieldTransform.Get();
    if (!parent || brickTemplate.IsEmpty()) {
        engine::Log::Error("GameController_Vantle: no board area or brick template to spawn into");
        return nullptr;
    }
    engine::Node* node = brickTemplate.Instantiate(parent, true);
    NumberedBrick* brick = node ? node->GetComponent<NumberedBrick>() : nullptr;
    if (!brick) {
        engine::Log::Error("GameController_Vantle: the brick template has no NumberedBrick");
        // Without its NumberedBrick the copy could never be stored or tapped, so it is removed
        // again.
        if (node) engine::Destroy(node);
        return nullptr;
    }
    // The template itself is usually kept inactive; every brick on the board is shown.
    node->SetActive(true);
    // This is the resting place. SpawnStartingBricks and SpawnNewBricks move the brick away from
    // it afterwards and animate it back.
    SetBrickPos(cell, node->Transform());
    brick->SetNumber(number);
    brick->SetColorIndex(GetColorIndex(number));
    Set(cell, brick);
    // The subscription holds a handle, not `this`, so a tap that comes after the controller is
    // gone does nothing.
    brick->PointerClick.Subscribe([self = engine::HandleOf(this)](Brick* tapped) {
        if (GameController_Vantle* controller = self.Get()) controller->OnClick(tapped);
    });
    brick->SetMask(isForceGuide);
    return brick;
}

// Overwrites whatever anchors the template had, so bricks and the tutorial's hand, which SetHand
// places here too, are measured from the same corner.
void GameController_Vantle::SetBrickPos(engine::Vector2Int cell, engine::RectTransform& rect) const {
    rect.anchorMin = {0.0f, 0.0f};
    rect.anchorMax = {0.0f, 0.0f};
    rect.anchoredPosition = GetBrickPosition({static_cast<float>(cell.x), static_cast<float>(cell.y)});
}

// Removes the nodes only; the entries of `field` stay until StartGame assigns empty handles.
void GameController_Vantle::Clear() {
    engine::Node* parent = fieldTransform.Get();
    if (!parent) return;
    for (engine::Node* child : parent->Children()) engine::Destroy(child);
}

bool GameController_Vantle::LoadGame(std::span<const int> numbers) {
    const int rows = bricksCount.y;
    if (numbers.data() == nullptr || numbers.size() != static_cast<std::size_t>(bricksCount.x * rows)) return false;
    for (int x = 0; x < bricksCount.x; ++x) {
        for (int y = 0; y < rows; ++y) {
            // Columns lie one after another: with 5 rows, the entry of (2, 3) is 2 * 5 + 3 = 13.
            // Zero or less leaves the cell empty.
            const int number = numbers[static_cast<std::size_t>(x * rows + y)];
            if (number > 0) Spawn({x, y}, number);
        }
    }
    return true;
}

// A snapshot: the rules may change their copy without touching the bricks. Bricks sliding into a
// merge are no longer in `field`, so their cells count as empty.
rules::Board GameController_Vantle::BoardNumbers() const {
    rules::Board board(bricksCount.x, bricksCount.y);
    for (int x = 0; x < bricksCount.x; ++x) {
        for (int y = 0; y < bricksCount.y; ++y) {
            if (const NumberedBrick* brick = Get(x, y)) board.Put({x, y}, brick->number);
        }
    }
    return board;
}

std::vector<engine::Vector2Int> GameController_Vantle::GetSameNumberArea(engine::Vector2Int cell) const {
    std::vector<engine::Vector2Int> area;
    for (const rules::Cell member : rules::SameNumberArea(BoardNumbers(), ToRulesCell(cell)))
        area.push_back(ToBoardCell(member));
    return area;
}

void GameController_Vantle::MathcForEach(const NumberedBrick* target,
                                         const std::function<void(NumberedBrick*)>& action) const {
    if (!action) return;
    // The area is complete before the first action runs, but each brick is looked up at its turn,
    // so an action that empties cells can make a later one receive null.
    for (const engine::Vector2Int cell : GetWaveAlgorithm(target)) action(Get(cell));
}

std::vector<engine::Vector2Int> GameController_Vantle::GetWaveAlgorithm(const NumberedBrick* target) const {
    const engine::Vector2Int cell = GetV2Int(target);
    // A target off the board gives an empty list here, not the one-cell area that an empty cell
    // would give.
    if (!IsInside(cell)) return {};
    return GetSameNumberArea(cell);
}
