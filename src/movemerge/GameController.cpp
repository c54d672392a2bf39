// The move-and-merge controller: picks, moves, merges and new bricks, animated on the engine.
#include "movemerge/GameController.h"

#include "media/AudioId.h"
#include "media/AudioManager.h"
#include "util/Timer.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/resources/Resources.h"
#include "engine/template/Instantiate.h"
#include "engine/ui/Layout.h"

#include <memory>
#include <utility>

namespace movemerge {

namespace {

engine::Vector2Int ToV2(Cell cell) { return {cell.x, cell.y}; }
Cell ToCell(engine::Vector2Int cell) { return {cell.x, cell.y}; }

constexpr const char* kCoinEffect = "CoinVFX";
constexpr float kCoinEffectSeconds = 1.5f;

}  // namespace

// ---- board ----

NumberedBrick* GameController::Get(engine::Vector2Int cell) const {
    // A cell outside the board gives nullptr, and so does a cell asked for before `field` has been
    // sized, so callers can probe without checking first.
    if (!IsInside(cell)) return nullptr;
    const std::size_t index = Index(cell);
    return index < field.size() ? field[index].Get() : nullptr;
}

// Writes one cell so that the handle in `field` and the brick's own `pos` change together.
// Clearing a cell leaves the old brick's `pos` as it was, so a brick is on the board only if
// Get(brick->pos) returns that same brick. A brick that held the cell before is not destroyed
// here.
void GameController::Set(engine::Vector2Int cell, NumberedBrick* brick) {
    if (!IsInside(cell)) return;
    // Sizes the field if that has not happened yet; with the right size already, it changes
    // nothing.
    field.resize(static_cast<std::size_t>(bricksCount.x * bricksCount.y));
    field[Index(cell)] = brick ? engine::HandleOf(brick) : engine::Handle<NumberedBrick>{};
    if (brick) brick->pos = cell;
}

engine::Node* GameController::EmptyBrick(engine::Vector2Int cell) const {
    if (!IsInside(cell)) return nullptr;
    const std::size_t index = Index(cell);
    return index < emptyBricks.size() ? emptyBricks[index].Get() : nullptr;
}

// A snapshot for the rules, built from `field` on each call. It has to be taken again after the
// board changes.
Board GameController::BoardNumbers() const {
    Board board(bricksCount.x, bricksCount.y);
    for (int x = 0; x < bricksCount.x; ++x) {
        for (int y = 0; y < bricksCount.y; ++y) {
            if (const NumberedBrick* brick = Get({x, y})) board.Put({x, y}, brick->number);
        }
    }
    return board;
}

engine::Vector2 GameController::CellPosition(engine::Vector2Int cell) const {
    return GetBrickPosition({static_cast<float>(cell.x), static_cast<float>(cell.y)});
}

// Creates a brick, enters it in `field` and hooks up its tap. `cell` should be empty, since Set
// would overwrite the handle of a brick already there and leave its object in the scene. A missing
// parent, template or NumberedBrick component gives nullptr, which PlaceNext takes as the end of
// its run.
NumberedBrick* GameController::Spawn(engine::Vector2Int cell, int number) {
    engine::Node* parent = fieldTransform.Get();
    engine::Node* node = parent && !brickTemplate.IsEmpty() ? brickTemplate.Instantiate(parent, true) : nullptr;
    NumberedBrick* brick = node ? node->GetComponent<NumberedBrick>() : nullptr;
    if (!brick) {
        engine::Log::Error("MoveMerge: no board area or brick template to spawn into");
        if (node) engine::Destroy(node);
        return nullptr;
    }
    node->SetActive(true);
    engine::RectTransform& rect = node->Transform();
    // With both anchors on the parent's (0, 0) corner, anchoredPosition is an offset from that
    // corner.
    rect.anchorMin = {0.0f, 0.0f};
    rect.anchorMax = {0.0f, 0.0f};
    rect.anchoredPosition = CellPosition(cell);
    brick->SetNumber(number);
    brick->SetColorIndex(PictureIndex(number));
    Set(cell, brick);
    // Captures handles, not pointers, so a tap that arrives after either object has gone is
    // dropped.
    brick->PointerClick.Subscribe([self = engine::HandleOf(this), handle = engine::HandleOf(brick)](Brick*) {
        GameController* controller = self.Get();
        if (controller && handle) controller->OnNumberedBrickClick(handle.Get());
    });
    return brick;
}

// Clears first and checks the length afterwards, so an array of the wrong length leaves an empty
// board. The pick goes too, as its brick has been destroyed. With 4 rows, numbers[6] lands on cell
// (1, 2), since 1 * 4 + 2 = 6.
void GameController::Arrange(const std::vector<int>& numbers) {
    for (auto& handle : field) {
        if (NumberedBrick* brick = handle.Get()) engine::Destroy(&brick->GetNode());
    }
    field.assign(static_cast<std::size_t>(bricksCount.x * bricksCount.y), {});
    DropPick();
    if (numbers.size() != field.size()) return;
    for (int x = 0; x < bricksCount.x; ++x) {
        for (int y = 0; y < bricksCount.y; ++y) {
            const int number = numbers[Index({x, y})];
            if (number > 0) Spawn({x, y}, number);
        }
    }
}

// ---- start ----

void GameController::Start() {
    // Both arrays get their size first, because the loop below writes `emptyBricks` by index.
    field.assign(static_cast<std::size_t>(bricksCount.x * bricksCount.y), {});
    emptyBricks.assign(field.size(), {});
    if (engine::Node* parent = fieldTransform.Get(); parent && !emptyBrickTemplate.IsEmpty()) {
        for (int x = 0; x < bricksCount.x; ++x) {
            for (int y = 0; y < bricksCount.y; ++y) {
                engine::Node* node = emptyBrickTemplate.Instantiate(parent, true, "Empty " + std::to_string(x) + " " +
                                                                                      std::to_string(y));
                if (!node) continue;
                emptyBricks[Index({x, y})] = engine::HandleOf(node);
                node->SetActive(true);
                engine::RectTransform& rect = node->Transform();
                rect.anchorMin = {0.0f, 0.0f};
                rect.anchorMax = {0.0f, 0.0f};
                rect.anchoredPosition = CellPosition({x, y});
                if (Brick* cell = node->GetComponent<Brick>()) {
                    // This class does not move the tappable cells, so their coordinates can be
                    // fixed when subscribing.
                    cell->PointerClick.Subscribe([self = engine::HandleOf(this), at = engine::Vector2Int{x, y}](Brick*) {
                        if (GameController* controller = self.Get()) controller->OnEmptyBrickClick(at);
                    });
                }
            }
        }
    }
    FillPreview();

    UserProgress& progress = UserProgress::Current();
    // Points into UserProgress, so score changes land there directly. The score restarts at 0
    // while the top score is kept, and listeners are told only once both are set.
    gameState = &progress.GetGameState(kGameId);
    progress.currentGameId = kGameId;
    gameState->score = 0;
    if (gameState->topScore < 0) gameState->topScore = 0;
    gameState->StateUpdate.Invoke();

    // The rules choose the cells on a blank board of their own, which matches because `field` is
    // still empty here.
    for (const Placement& placement : StartingBricks(bricksCount.x, bricksCount.y, RandomSource()))
        Spawn(ToV2(placement.cell), placement.number);
}

// Draws a new row of numbers and shows it. A number is kept even when its brick cannot be made, so
// later placement does not depend on the preview objects.
void GameController::FillPreview() {
    for (auto& handle : nextBricks) {
        if (NumberedBrick* brick = handle.Get()) engine::Destroy(&brick->GetNode());
    }
    nextBricks.clear();
    nextNumbers.clear();
    engine::Node* parent = nextBricksParent.Get();
    for (int i = 0; i < nextBricksCount; ++i) {
        const int number = NewNumber(RandomSource());
        nextNumbers.push_back(number);
        engine::Node* node = parent && !brickTemplate.IsEmpty() ? brickTemplate.Instantiate(parent, true) : nullptr;
        NumberedBrick* brick = node ? node->GetComponent<NumberedBrick>() : nullptr;
        if (!brick) continue;
        node->SetActive(true);
        engine::RectTransform& rect = node->Transform();
        rect.anchorMin = rect.anchorMax = {0.5f, 0.5f};
        const float spacing = rect.sizeDelta.x * 1.1f;
        // Centres the row: three bricks get the factors -1, 0 and 1, so a width of 100 gives a
        // spacing of 110 and positions -110, 0 and 110.
        rect.anchoredPosition = {(static_cast<float>(i) - static_cast<float>(nextBricksCount - 1) / 2.0f) * spacing, 0};
        brick->isActive = false;  // a preview, not a piece of the board
        brick->SetNumber(number);
        brick->SetColorIndex(PictureIndex(number));
        nextBricks.push_back(engine::HandleOf(brick));
    }
}

// ---- taps ----

void GameController::OnNumberedBrickClick(NumberedBrick* brick) {
    // During an animation the board already holds positions the bricks have not reached, so taps
    // wait. Tapping the picked brick again keeps the pick.
    if (isAnimating || !brick || brick == currentBrick.Get()) return;
    if (Get(brick->pos) != brick) return;  // a preview or a brick on its way
    if (NumberedBrick* previous = currentBrick.Get()) previous->DoStopBlinking();
    currentBrickCoords = brick->pos;
    brick->DoBlinkingAnimation();
    currentBrick = engine::HandleOf(brick);
    PlaySound(clickSfx);
}

// Forgets the pick without touching the brick, so a caller that leaves the brick on the board has
// to stop its blinking first.
void GameController::DropPick() {
    currentBrick = {};
    currentBrickCoords = {-1, -1};
}

// Sends the picked brick to the tapped cell, then either merges there or brings in the preview
// numbers. The path is searched before the board changes, with the brick still on its start cell.
// When the search fails, the pick is dropped before NoPath is raised.
void GameController::OnEmptyBrickClick(engine::Vector2Int cell) {
    NumberedBrick* brick = currentBrick.Get();
    if (isAnimating || !brick || Get(cell)) return;
    brick->DoStopBlinking();
    const std::vector<Cell> path = FindPath(BoardNumbers(), ToCell(currentBrickCoords), ToCell(cell));
    // A usable path holds the start cell and at least one more.
    if (path.size() < 2) {
        DropPick();
        NoPath.Invoke();
        return;
    }
    // The board takes the move at once; the brick catches up along the path.
    Set(currentBrickCoords, nullptr);
    Set(cell, brick);
    // Has to follow the emptying of the start cell, which reads `currentBrickCoords`.
    DropPick();
    std::vector<engine::Vector2> positions;
    // Starts at 1 because path[0] is the cell the brick already stands on.
    for (std::size_t i = 1; i < path.size(); ++i) positions.push_back(CellPosition(ToV2(path[i])));
    isAnimating = true;
    brick->DoLocalPath(std::move(positions), [self = engine::HandleOf(this), cell] {
        GameController* controller = self.Get();
        if (!controller) return;
        // Both branches below set the flag again at once.
        controller->isAnimating = false;
        const auto group = rules::SameNumberArea(controller->BoardNumbers(), ToCell(cell));
        // Without a merge the new bricks may fill the board, hence the check for the end. A merge
        // of four frees three cells, so that branch only saves.
        if (static_cast<int>(group.size()) < controller->bricksToMerge) {
            controller->AddNewBricks([self] {
                if (GameController* again = self.Get()) again->CheckGameOver();
            });
        } else {
            controller->MergeAt({cell}, true, [self] {
                if (GameController* again = self.Get()) again->Save();
            });
        }
    });
}

// ---- merges ----

void GameController::MergeAt(std::vector<engine::Vector2Int> cells, bool chained, std::function<void()> done) {
    // Treats `cells` as a queue. The first cell with a big enough group goes to MergeOne and this
    // call returns; the callback then starts a new MergeAt with the remaining cells. When no cell
    // has such a group, the flag is cleared and `done` runs, so a `done` that goes on animating
    // must set the flag again.
    isAnimating = true;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        // Planned on the board as it is now, since an earlier merge may have emptied this cell or
        // changed its number.
        const std::optional<Merge> merge = PlanMerge(BoardNumbers(), ToCell(cells[i]), bricksToMerge);
        if (!merge) continue;
        std::vector<engine::Vector2Int> rest(cells.begin() + static_cast<std::ptrdiff_t>(i) + 1, cells.end());
        MergeOne(*merge, [self = engine::HandleOf(this), merge = *merge, rest = std::move(rest), chained,
                          done = std::move(done)]() mutable {
            GameController* controller = self.Get();
            if (!controller) return;
            // Every cell that took part may now make a group of the new number.
            if (chained) {
                // Emptied cells yield no plan and drop out, while the target can chain: four 2s
                // become an 8, and if that touches three other 8s the next round makes a 32.
                for (const Cell cell : merge.group) rest.push_back(ToV2(cell));
            }
            controller->MergeAt(std::move(rest), chained, std::move(done));
        });
        return;
    }
    isAnimating = false;
    if (done) done();
}

// Slides the other bricks of the group into the target, and after the last arrival destroys them,
// renumbers the target, adds to the score and plays the merging animation before `done`. The
// target keeps its old number in BoardNumbers until then.
void GameController::MergeOne(const Merge& merge, std::function<void()> done) {
    NumberedBrick* target = Get(ToV2(merge.target));
    if (!target) {
        if (done) done();
        return;
    }
    std::vector<std::pair<NumberedBrick*, std::vector<engine::Vector2>>> sliders;
    for (const rules::Slide& slide : merge.slides) {
        NumberedBrick* brick = Get(ToV2(slide.from));
        if (!brick) continue;
        std::vector<engine::Vector2> positions;
        for (const Cell step : slide.steps) positions.push_back(CellPosition(ToV2(step)));
        sliders.emplace_back(brick, std::move(positions));
        Set(ToV2(slide.from), nullptr);  // the cells empty before the slide
    }
    // Shared by the slide callbacks: `left` counts the bricks still moving, and `sliders` keeps
    // track of them for destruction, since `field` has already let them go.
    struct Pending {
        int left = 0;
        std::vector<engine::Handle<NumberedBrick>> sliders;
        std::function<void()> arrived;
    };
    auto pending = std::make_shared<Pending>();
    // Holds the full count before the first slide starts, so a slide that ends early cannot bring
    // it to 0 too soon.
    pending->left = static_cast<int>(sliders.size());
    pending->arrived = [self = engine::HandleOf(this), handle = engine::HandleOf(target), pending, result = merge.result,
                        done = std::move(done)]() mutable {
        GameController* controller = self.Get();
        NumberedBrick* brick = handle.Get();
        for (auto& slider : pending->sliders) {
            if (NumberedBrick* gone = slider.Get()) engine::Destroy(&gone->GetNode());
        }
        if (!controller || !brick) return;
        controller->PlaySound(controller->mergingSfx);
        brick->SetNumber(result);
        brick->SetColorIndex(PictureIndex(result));
        brick->GetNode().SetAsLastSibling();
        // The new number is also the gain: merging four 2s adds 8.
        if (controller->gameState) controller->gameState->SetScore(controller->gameState->score + result);
        brick->DoMergingAnimation([self, handle, done = std::move(done)] {
            GameController* after = self.Get();
            if (!after) return;
            // With a probability of 0 the test stops before drawing, so the random sequence, which
            // the rules share, does not advance.
            if (after->coinProbability > 0.0f && after->GetEngine().GetRandom().Value() < after->coinProbability) {
                UserProgress::Current().coins += 1;
                if (const NumberedBrick* at = handle.Get()) {
                    const auto templ = engine::Resources::Load<engine::Template>(kCoinEffect);
                    engine::Node* parent = at->GetNode().Parent();
                    if (engine::Node* vfx = templ && parent ? engine::Instantiate(templ, parent) : nullptr) {
                        // Uses the same corner anchors as the bricks, so the brick's
                        // anchoredPosition can be copied unchanged.
                        vfx->Transform().anchorMin = vfx->Transform().anchorMax = {0.0f, 0.0f};
                        vfx->Transform().anchoredPosition = at->GetNode().Transform().anchoredPosition;
                        Timer::Register(kCoinEffectSeconds, [effect = engine::HandleOf(vfx)] {
                            if (engine::Node* node = effect.Get()) engine::Destroy(node);
                        });
                    } else {
                        engine::Log::Error("MoveMerge: no coin effect CoinVFX");
                    }
                }
            }
            if (done) done();
        });
    };
    if (sliders.empty()) {
        pending->arrived();
        return;
    }
    for (auto& [brick, positions] : sliders) {
        pending->sliders.push_back(engine::HandleOf(brick));
        brick->DoLocalPath(std::move(positions), [pending] {
            // `arrived` holds `pending`, which in turn owns `arrived`. Moving the function out
            // before the call breaks that cycle, so both can be freed.
            if (--pending->left == 0 && pending->arrived) std::exchange(pending->arrived, {})();
        });
    }
}

// ---- new bricks ----

void GameController::AddNewBricks(std::function<void()> done) {
    isAnimating = true;
    // Copied before FillPreview replaces `nextNumbers`: the numbers that land are the ones that
    // were on show, while the row already displays the following ones.
    auto numbers = std::make_shared<std::vector<int>>(nextNumbers);
    FillPreview();
    PlaceNext(std::move(numbers), 0, std::move(done));
}

// One step of a loop spread over animations: spawn a number on a random empty cell, land it, merge
// around it, then go on with index + 1. It ends when the numbers run out, the board is full or no
// brick can be made, and numbers left over are dropped. Save comes before `done` so that
// CheckGameOver can still replace the stored layout.
void GameController::PlaceNext(std::shared_ptr<std::vector<int>> numbers, std::size_t index,
                               std::function<void()> done) {
    const std::optional<Cell> cell =
        index < numbers->size() ? RandomEmptyCell(BoardNumbers(), RandomSource()) : std::nullopt;
    NumberedBrick* brick = cell ? Spawn(ToV2(*cell), (*numbers)[index]) : nullptr;
    if (!brick) {
        isAnimating = false;
        Save();
        if (done) done();
        return;
    }
    PlaySound(landingSfx);
    brick->DoLandingAnimation([self = engine::HandleOf(this), numbers = std::move(numbers), index, at = ToV2(*cell),
                               done = std::move(done)]() mutable {
        GameController* controller = self.Get();
        if (!controller) return;
        controller->MergeAt({at}, true, [self, numbers = std::move(numbers), index, done = std::move(done)]() mutable {
            if (GameController* again = self.Get()) {
                // MergeAt cleared the flag just before this callback; setting it again keeps taps
                // out while the next brick lands.
                again->isAnimating = true;
                again->PlaceNext(std::move(numbers), index + 1, std::move(done));
            }
        });
    });
}

// ---- end and save ----

void GameController::CheckGameOver() {
    // Runs after the new bricks have landed and merged, so a landing that made room does not end
    // the game.
    if (!BoardNumbers().IsFull()) return;
    // Left set on purpose of the ended game: taps stay ignored. Clearing the stored layout below
    // overwrites the full board that PlaceNext has just saved.
    isAnimating = true;
    if (gameState) {
        gameState->field.clear();
        UserProgress::Current().SaveGameState(kGameId);
        UserProgress::Current().Save();
    }
    OnGameOver();
}

// The layout has to be in the game state first, because SaveGameState is given only the id.
void GameController::Save() {
    if (!gameState) return;
    gameState->field = BoardNumbers().Layout();
    UserProgress::Current().SaveGameState(kGameId);
    UserProgress::Current().Save();
}

// A negative id or NONE plays nothing, so a sound can be switched off through its field.
void GameController::PlaySound(int id) const {
    if (id >= 0 && id != static_cast<int>(corvan::eAudioId::NONE))
        corvan::AudioManager::PlayOneShot(static_cast<corvan::eAudioId>(id));
}

// Adapts the engine's generator to the function type the rules take, with an exclusive upper
// bound. The result refers to the generator itself, so it is meant for immediate use, as the
// callers here do.
rules::Random GameController::RandomSource() {
    return [&random = GetEngine().GetRandom()](int min, int maxExclusive) { return random.Range(min, maxExclusive); };
}

}  // namespace movemerge
