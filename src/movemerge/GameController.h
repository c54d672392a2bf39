#pragma once
// GameController: the move-and-merge mode on the shared board base. Tap a brick to pick it (it blinks), tap an
// empty cell to send it there along a free path. Four or more equal bricks touching merge into the arrival cell
// (number × 4), chaining while groups are big enough; a move without a merge brings the preview row's three
// numbers onto random empty cells. A full board ends the game. The rules come from MoveMergeRules; this class
// animates them. Score, top score and the saved board live in the controller's GameState in UserProgress.

#include "core/BaseGameController.h"
#include "core/NumberedBrick.h"
#include "movemerge/MoveMergeRules.h"
#include "movemerge/UserProgress.h"

#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/template/Prefab.h"

#include <functional>
#include <string>
#include <vector>

namespace movemerge {

class GameController : public BaseGameController {
public:
    // The name its state is stored under in UserProgress (and the preference SaveGameState writes).
    static constexpr const char* kGameId = "MoveMerge";

    // ---- layout ----
    int bricksToMerge = kBricksToMerge;
    int nextBricksCount = kNextBricksCount;
    engine::Prefab emptyBrickTemplate;           // a tappable cell, one per cell under the bricks
    engine::Handle<engine::Node> nextBricksParent;  // holds the preview row
    int clickSfx = 8;    // eAudioId::select
    int landingSfx = 0;  // eAudioId::audio_btn
    int mergingSfx = 7;  // eAudioId::merge

    // Raised when the picked brick cannot reach the tapped cell; the board stays as it was.
    engine::Event<> NoPath;

    // ---- state ----
    engine::Handle<NumberedBrick> currentBrick;
    engine::Vector2Int currentBrickCoords{-1, -1};
    std::vector<engine::Handle<NumberedBrick>> nextBricks;
    std::vector<int> nextNumbers;  // the preview row's numbers, in the order they will be placed
    bool isAnimating = false;
    GameState* gameState = nullptr;
    std::vector<engine::Handle<NumberedBrick>> field;  // x * rows + y; an empty handle is an empty cell
    std::vector<engine::Handle<engine::Node>> emptyBricks;  // the tappable cells, x * rows + y

    // The brick at `cell`, or nullptr.
    NumberedBrick* Get(engine::Vector2Int cell) const;
    // The tappable cell object at `cell` (under any brick there), or nullptr.
    engine::Node* EmptyBrick(engine::Vector2Int cell) const;
    // The board's numbers.
    Board BoardNumbers() const;
    // Replaces the board with a layout array (x * rows + y, 0 empty): for a saved game and for tests.
    void Arrange(const std::vector<int>& numbers);

    void OnNumberedBrickClick(NumberedBrick* brick);
    void OnEmptyBrickClick(engine::Vector2Int cell);

    // The board's layout array into the game state, then the state to the store.
    void Save();

protected:
    void Start() override;

private:
    void Set(engine::Vector2Int cell, NumberedBrick* brick);
    NumberedBrick* Spawn(engine::Vector2Int cell, int number);
    void FillPreview();
    void DropPick();
    // Merges at each of `cells` whose group is big enough, again at every cell that took part while `chained`,
    // then `done`.
    void MergeAt(std::vector<engine::Vector2Int> cells, bool chained, std::function<void()> done);
    void MergeOne(const Merge& merge, std::function<void()> done);
    void AddNewBricks(std::function<void()> done);
    void PlaceNext(std::shared_ptr<std::vector<int>> numbers, std::size_t index, std::function<void()> done);
    void CheckGameOver();
    void PlaySound(int id) const;
    rules::Random RandomSource();
    engine::Vector2 CellPosition(engine::Vector2Int cell) const;
    std::size_t Index(engine::Vector2Int cell) const {
        return static_cast<std::size_t>(cell.x * bricksCount.y + cell.y);
    }
};

// The mode's components in the template registry: "MoveMergeController" and the pieces of its scene. Idempotent.
void RegisterMoveMergeComponents();

}  // namespace movemerge
