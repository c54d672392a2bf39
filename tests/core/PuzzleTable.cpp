/*
 * Runs the game's own puzzle controller inside a headless engine host, so that tests can lay out a
 * board, act on it and read it back. The constructor resets the static game state, opens the host,
 * loads the saved data and then the scene; open_ turns true only once a controller was found. The
 * board methods use controller_ without a check, so IsOpen has to be asked first. Actions step
 * frames through the host, and Settle watches the engine's pending work to tell when a turn is
 * over.
 */
#include "PuzzleTable.h"
#include "support/GameState.h"

#include "config/GameData.h"
#include "config/SaveFileStore.h"
#include "config/SystemPrefs.h"
#include "game/GlobalGameManager.h"
#include "config/LocalGlobalSetting.h"
#include "ui/ContextManager.h"
#include "ui/DialogContext.h"
#include "ui/UIType.h"
#include "util/Loom.h"
#include "util/Singleton.h"
#include "util/TimerManager.h"

#include "engine/core/Engine.h"
#include "engine/core/Paths.h"
#include "engine/input/EventSystem.h"
#include "engine/resources/Resources.h"
#include "engine/scene/SceneManager.h"
#include "engine/tween/Tweens.h"
#include "util/GameDesign.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <utility>

namespace puzzletest {

namespace {

// Boards are flat arrays filled column by column from the bottom, index x * kRows + y, so (1, 2)
// is entry 7 and (4, 0) is entry 20.
constexpr int kColumns = 5;
constexpr int kRows = 5;

}  // namespace

PuzzleTable::PuzzleTable(TableOptions options) : options_(options) {
    engine::Log::SetEchoToStderr(options_.echoLog);
    // The game keeps its state in statics and singletons that outlast one table, so it is reset
    // here and again in the destructor.
    testsupport::ResetGameState();
    GlobalGameManager::InstallGameFlow();
    LocalGlobalSetting::IS_DEBUG_AUTO_RUNTIME = options_.autoPlay;
    engine::Resources::SetRoot(VANTLE_RES_DIR);

    engine::HostOptions host;
    host.headless = true;
    host.seed = options_.seed;
    host.designSize = kGameDesignSize;
    host.fixedDelta = options_.frame;
    host.dataDir = dataDir_.Path();
    host.render = options_.render;
    host_ = std::make_unique<engine::Host>(host);
    // An early return leaves open_ false and controller_ null.
    if (!host_->Open()) return;

    SystemPrefs::Instance().Reload();
    SaveFileStore::Instance().Init();
    GameData::Instance().Init();
    if (options_.tutorialFinished) GameData::SetHasFinishTutorial(true);

    if (!engine::SceneManager::Of(GetEngine()).LoadScene("PuzzleTest")) return;
    Step();
    controller_ = GetEngine().FindComponent<GameController_Vantle>();
    open_ = controller_ != nullptr;
}

PuzzleTable::~PuzzleTable() {
    // The host goes first, so the engine and its scene are gone before the static state under them
    // is reset. From here on controller_ dangles.
    host_.reset();
    testsupport::ResetGameState();
    // The path override is emptied before the reload, so the preferences are not read again from
    // this table's folder; dataDir_ is destroyed only after this body.
    engine::Paths::SetOverride({});
    SystemPrefs::Instance().Reload();
    engine::Log::SetEchoToStderr(true);
}

void PuzzleTable::StartGame() {
    controller_->StartGame();
    Settle();
}

// Empties the grid to 25 blank cells and drops the old selection before loading, so no handle from
// the previous board carries over. The state is set to PLAYING because taps are ignored in any
// other state.
void PuzzleTable::Arrange(std::span<const int> numbers) {
    controller_->Clear();
    controller_->field.assign(static_cast<std::size_t>(kColumns * kRows), {});
    controller_->curSelect = {};
    controller_->selectBricks.clear();
    GlobalGameManager::state = GameRunState::PLAYING;
    controller_->LoadGame(numbers);
    Step();
}

void PuzzleTable::Step(int frames) { host_->RunFrames(frames); }

void PuzzleTable::RunFor(double seconds) { host_->RunFor(seconds); }

// Time here is engine time, not wall clock: 20 seconds at the default frame is about 1200 frames.
// A frame is stepped before the first check, so work queued just before the call gets a chance to
// start. A limit of zero returns false without stepping.
bool PuzzleTable::Settle(double maxSeconds) {
    const double until = GetEngine().Time() + maxSeconds;
    while (GetEngine().Time() < until) {
        Step();
        const TimerManager* timers = TimerManager::Existing();
        // All five counts must be zero in the same frame, because one kind of work can hand over
        // to another, such as a tween whose end starts a timer. No timer manager counts as no
        // timers.
        const bool still = engine::Tweens::ActiveCount() == 0 && (!timers || timers->Count() == 0) &&
                           Loom::PendingCount() == 0 && Loom::DelayedCount() == 0 &&
                           GetEngine().RoutineCount() == 0;
        if (still) {
            Step();  // what was destroyed in the last frame is gone
            return true;
        }
    }
    return false;
}

// True means that the tap was delivered, not that the game acted on it; a tap on a lone brick or
// outside PLAYING also returns true.
bool PuzzleTable::Tap(engine::Vector2Int cell) {
    const NumberedBrick* brick = controller_->Get(cell);
    return brick && TapBrick(*brick);
}

bool PuzzleTable::TapBrick(const NumberedBrick& brick) {
    const engine::Image* picture = brick.sprite.Get();
    const engine::Node& target = picture ? picture->GetNode() : brick.GetNode();
    if (!engine::EventSystem::Of(GetEngine()).InjectTapOnNode(target)) return false;
    Step();
    return true;
}

bool PuzzleTable::AnswerCelebration(bool goOn) {
    UI::ContextManager& contexts = UI::ContextManager::Instance();
    // The shared pointer keeps the dialog context alive after the Pop below. An empty stack gives
    // null here and ends in false.
    auto top = std::dynamic_pointer_cast<UI::DialogContext>(contexts.PeekOrNull());
    if (!top || !(top->ViewType == UI::UIType::CompetedMergeView)) return false;
    contexts.Pop(UI::UIType::CompetedMergeView, true);
    // The chosen action is moved out and both callbacks are emptied before it runs, so neither can
    // fire a second time, even if the action itself changes the dialogs.
    auto action = std::exchange(goOn ? top->onCenter : top->onOk, {});
    top->onOk = {};
    top->onCenter = {};
    if (action) action();
    return true;
}

std::vector<int> PuzzleTable::Numbers() const {
    std::vector<int> numbers(static_cast<std::size_t>(kColumns * kRows), 0);
    for (int x = 0; x < kColumns; ++x) {
        for (int y = 0; y < kRows; ++y) numbers[static_cast<std::size_t>(x * kRows + y)] = NumberAt({x, y});
    }
    return numbers;
}

int PuzzleTable::NumberAt(engine::Vector2Int cell) const {
    const NumberedBrick* brick = controller_->Get(cell);
    return brick ? brick->number : 0;
}

std::vector<engine::Vector2Int> PuzzleTable::SelectedCells() const {
    std::vector<engine::Vector2Int> cells;
    // Handles whose brick is gone are skipped, so the result can be shorter than selectBricks.
    for (const auto& handle : controller_->selectBricks) {
        if (const NumberedBrick* brick = handle.Get()) cells.push_back(controller_->GetV2Int(brick));
    }
    return cells;
}

std::vector<NumberedBrick*> PuzzleTable::LiveBricks() const {
    std::vector<NumberedBrick*> bricks;
    const engine::Node* field = controller_->fieldTransform.Get();
    if (!field) return bricks;
    // Walks the scene nodes instead of the controller's grid, so it also finds bricks that no cell
    // refers to.
    for (const engine::Node* child : field->Children()) {
        if (child->IsBeingDestroyed()) continue;
        if (NumberedBrick* brick = child->GetComponent<NumberedBrick>()) bricks.push_back(brick);
    }
    return bricks;
}

// Checks both ways: first that each cell holds a proper brick, then that each live brick has a
// cell. One brick can add several problems.
std::vector<std::string> PuzzleTable::SettledBoardProblems() const {
    std::vector<std::string> problems;
    const auto at = [](engine::Vector2Int c) {
        return "(" + std::to_string(c.x) + ", " + std::to_string(c.y) + ")";
    };
    std::vector<const NumberedBrick*> seen;
    for (int x = 0; x < kColumns; ++x) {
        for (int y = 0; y < kRows; ++y) {
            const engine::Vector2Int cell{x, y};
            const NumberedBrick* brick = controller_->Get(cell);
            if (!brick) {
                problems.push_back("no brick in " + at(cell));
                continue;
            }
            if (std::find(seen.begin(), seen.end(), brick) != seen.end())
                problems.push_back("brick '" + brick->Name() + "' is in two cells, one of them " + at(cell));
            seen.push_back(brick);
            if (brick->IsBeingDestroyed()) problems.push_back("the brick in " + at(cell) + " is being destroyed");
            if (brick->pos != cell) problems.push_back("the brick in " + at(cell) + " has pos " + at(brick->pos));
            const engine::Vector2 drawn = brick->Transform().anchoredPosition;
            const engine::Vector2 expected =
                controller_->GetBrickPosition({static_cast<float>(x), static_cast<float>(y)});
            // Each axis may be off by half a unit: 0.4 passes, 0.6 is reported.
            if (std::abs(drawn.x - expected.x) > 0.5f || std::abs(drawn.y - expected.y) > 0.5f)
                problems.push_back("the brick in " + at(cell) + " is drawn at (" + std::to_string(drawn.x) + ", " +
                                   std::to_string(drawn.y) + ")");
        }
    }
    for (const NumberedBrick* brick : LiveBricks()) {
        if (controller_->GetV2Int(brick) == engine::Vector2Int{-1, -1})
            problems.push_back("brick '" + brick->Name() + "' is alive but off the board");
    }
    return problems;
}

std::string DrawBoard(const std::vector<int>& numbers) {
    std::ostringstream out;
    for (int y = kRows - 1; y >= 0; --y) {
        for (int x = 0; x < kColumns; ++x) {
            const std::size_t index = static_cast<std::size_t>(x * kRows + y);
            // An entry beyond the end of a short array prints as -1, which tells it from an empty
            // cell's 0.
            out << (index < numbers.size() ? numbers[index] : -1) << (x + 1 < kColumns ? "\t" : "\n");
        }
    }
    return out.str();
}

std::vector<int> FromRows(const Rows& rowsTopFirst) {
    std::vector<int> numbers(static_cast<std::size_t>(kColumns * kRows), 0);
    for (int y = 0; y < kRows; ++y) {
        // Row 0 is the top, so y is flipped: (1, 4) comes from row 0, column 1, and goes to entry
        // 9.
        for (int x = 0; x < kColumns; ++x)
            numbers[static_cast<std::size_t>(x * kRows + y)] =
                rowsTopFirst[static_cast<std::size_t>(kRows - 1 - y)][static_cast<std::size_t>(x)];
    }
    return numbers;
}

std::vector<int> QuietBoardWith(int number, const std::vector<engine::Vector2Int>& cells) {
    std::vector<int> numbers(static_cast<std::size_t>(kColumns * kRows), 0);
    for (int x = 0; x < kColumns; ++x) {
        // A step right changes the sum by 1 and a step up by 2, never a multiple of 4, so
        // neighbours always differ: (0, 0) is 1, (1, 0) is 2, (0, 1) is 3. A number of 5 or more
        // put in below cannot join the pattern.
        for (int y = 0; y < kRows; ++y) numbers[static_cast<std::size_t>(x * kRows + y)] = 1 + (x + 2 * y) % 4;
    }
    for (const engine::Vector2Int cell : cells) numbers[static_cast<std::size_t>(cell.x * kRows + cell.y)] = number;
    return numbers;
}

}  // namespace puzzletest
