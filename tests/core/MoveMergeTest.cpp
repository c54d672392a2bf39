// The move-and-merge mode played on its own scene (Scene/MoveMerge) through the real engine: taps on bricks and
// on empty cells through the pointer input, frames stepped, then the board, the score, the events and the stored
// progress looked at.
#include "CellPrinting.h"
#include "PuzzleTable.h"
#include "support/GameState.h"

#include "config/SystemPrefs.h"
#include "game/GlobalGameManager.h"
#include "movemerge/GameController.h"
#include "movemerge/MoveMergeScreen.h"
#include "util/Loom.h"
#include "util/TimerManager.h"

#include "engine/core/Engine.h"
#include "engine/core/Host.h"
#include "engine/core/Paths.h"
#include "engine/input/EventSystem.h"
#include "engine/resources/Resources.h"
#include "engine/scene/SceneManager.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Image.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using engine::Vector2Int;
using movemerge::GameController;

// Each test gets its own host, data directory and freshly loaded scene. The game state and the
// progress object are shared by the whole process, so they are cleared both before and after.
class MoveMergeTest : public testing::Test {
protected:
    // The order matters. The components are registered and the resource root is set before the
    // scene is loaded, and the host is opened before the preferences are read.
    void SetUp() override {
        testsupport::ResetGameState();
        GlobalGameManager::InstallGameFlow();
        movemerge::RegisterMoveMergeComponents();
        movemerge::UserProgress::Forget();
        engine::Resources::SetRoot(VANTLE_RES_DIR);
        engine::HostOptions options;
        options.headless = true;
        // A fixed seed and a fixed frame time make a run repeatable, so the bricks that are drawn
        // are the same each time.
        options.seed = 3;
        options.fixedDelta = 1.0f / 60.0f;
        options.dataDir = dataDir.Path();
        host = std::make_unique<engine::Host>(options);
        ASSERT_TRUE(host->Open());
        // Read again once the host has been given the temporary directory, so that values loaded
        // earlier in the process do not reach this test.
        SystemPrefs::Instance().Reload();
        OpenScene();
    }
    // The host goes first, while the state its components use still exists. The preferences are
    // reloaded last, after the path override is lifted, so the next test does not see this one's
    // values.
    void TearDown() override {
        host.reset();
        movemerge::UserProgress::Forget();
        testsupport::ResetGameState();
        engine::Paths::SetOverride({});
        SystemPrefs::Instance().Reload();
    }

    void OpenScene() {
        ASSERT_TRUE(engine::SceneManager::Of(host->GetEngine()).LoadScene(movemerge::kSceneName));
        // The controller is looked up only after the scene has settled. The subscriptions come
        // later still, so the counters hold only what happens after the start of the game.
        Settle();
        controller = host->GetEngine().FindComponent<GameController>();
        ASSERT_NE(controller, nullptr);
        controller->NoPath.Subscribe([this] { ++noPaths; });
        controller->GameOver.Subscribe([this] { ++gameOvers; });
    }

    // Runs frames until nothing is pending: no tween, timer, queued or delayed Loom call, or
    // engine routine. The limit is in engine time, so 20 seconds at 1/60 are about 1200 frames;
    // past it the answer is false. At least one frame runs before the first check, which lets a
    // tap just injected start its work.
    bool Settle(double maxSeconds = 20.0) {
        engine::Engine& eng = host->GetEngine();
        const double until = eng.Time() + maxSeconds;
        while (eng.Time() < until) {
            host->RunFrames(1);
            // Existing() may give null, which counts as no timers.
            const TimerManager* timers = TimerManager::Existing();
            if (engine::Tweens::ActiveCount() == 0 && (!timers || timers->Count() == 0) && Loom::PendingCount() == 0 &&
                Loom::DelayedCount() == 0 && eng.RoutineCount() == 0) {
                host->RunFrames(1);
                return true;
            }
        }
        return false;
    }

    void Arrange(const std::vector<int>& numbers) {
        controller->Arrange(numbers);
        host->RunFrames(1);
    }
    std::vector<int> Numbers() const { return controller->BoardNumbers().Layout(); }
    int Count() const {
        const auto numbers = Numbers();
        return static_cast<int>(std::count_if(numbers.begin(), numbers.end(), [](int n) { return n > 0; }));
    }

    // Goes through the pointer input and not through a controller method, so whatever blocks a
    // real tap blocks this one too. Only one frame runs, which lets the caller look at the pick
    // before anything moves.
    bool TapBrick(Vector2Int cell) {
        const NumberedBrick* brick = controller->Get(cell);
        if (!brick || !brick->sprite) return false;
        const bool tapped = engine::EventSystem::Of(host->GetEngine()).InjectTapOnNode(brick->sprite.Get()->GetNode());
        host->RunFrames(1);
        return tapped;
    }
    bool TapEmpty(Vector2Int cell) {
        const engine::Node* field = controller->fieldTransform.Get();
        // Empty cells are found by node name, such as "Empty 2 0" for (2, 0). A change to the
        // names in the field makes these taps return false.
        const engine::Node* target = field ? field->Find("Empty " + std::to_string(cell.x) + " " + std::to_string(cell.y))
                                           : nullptr;
        if (!target) return false;
        const bool tapped = engine::EventSystem::Of(host->GetEngine()).InjectTapOnNode(*target);
        host->RunFrames(1);
        return tapped;
    }
    // Picks the brick at `from` and sends it to `to`, then waits until the board is still.
    void Move(Vector2Int from, Vector2Int to) {
        // A failed ASSERT leaves only Move, and the calling test goes on to its own checks.
        ASSERT_TRUE(TapBrick(from)) << "no brick at " << from.x << "," << from.y;
        // Makes sure the tap picked the intended brick, so that a wrong pick is not mistaken for a
        // wrong move.
        ASSERT_EQ(controller->currentBrick.Get(), controller->Get(from));
        ASSERT_TRUE(TapEmpty(to)) << "no empty cell at " << to.x << "," << to.y;
        ASSERT_TRUE(Settle());
    }
    // A key that is not stored reads as JSON null, and text that does not parse gives a discarded
    // value instead of an exception.
    static nlohmann::json Stored(const std::string& key) {
        return nlohmann::json::parse(SystemPrefs::Instance().GetString(key, "null"), nullptr, false);
    }

    // Declared before the host, so the directory is destroyed after it.
    testsupport::TempDir dataDir;
    std::unique_ptr<engine::Host> host;
    GameController* controller = nullptr;
    int noPaths = 0;
    int gameOvers = 0;
};

// Uses the column order of the board: (2, 0) is entry 10 and (4, 4) is entry 24. Cells that are
// not listed are 0.
std::vector<int> Layout(std::initializer_list<std::pair<Vector2Int, int>> bricks) {
    std::vector<int> numbers(25, 0);
    for (const auto& [cell, number] : bricks) numbers[static_cast<std::size_t>(cell.x * 5 + cell.y)] = number;
    return numbers;
}

TEST_F(MoveMergeTest, ANewGameShowsFiveStartingBricksAndThreePreviews) {
    std::vector<int> numbers = Numbers();
    // The cells are drawn at random, so the zeros are dropped and the rest is sorted; only the set
    // of numbers is compared.
    numbers.erase(std::remove(numbers.begin(), numbers.end(), 0), numbers.end());
    std::sort(numbers.begin(), numbers.end());
    EXPECT_EQ(numbers, (std::vector<int>{2, 4, 8, 16, 32}));
    ASSERT_EQ(controller->nextBricks.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        const NumberedBrick* preview = controller->nextBricks[i].Get();
        ASSERT_NE(preview, nullptr);
        EXPECT_EQ(preview->number, controller->nextNumbers[i]);
        const int n = preview->number;
        EXPECT_TRUE(n == 1 || n == 2 || n == 4 || n == 8) << n;
    }
    // The 16 can stand anywhere, so the whole board is searched for it before its picture is
    // checked.
    const NumberedBrick* sixteen = nullptr;
    for (int x = 0; x < 5; ++x)
        for (int y = 0; y < 5; ++y)
            if (controller->Get({x, y}) && controller->Get({x, y})->number == 16) sixteen = controller->Get({x, y});
    ASSERT_NE(sixteen, nullptr);
    ASSERT_NE(sixteen->sprite.Get()->GetSprite(), nullptr);
    EXPECT_EQ(sixteen->sprite.Get()->GetSprite()->name, "mm_brick_16");
    EXPECT_EQ(controller->gameState->score, 0);
}

TEST_F(MoveMergeTest, FourInAnLAfterAMoveMergeIntoOneEightAtTheArrivalAndAddNoBricks) {
    Arrange(Layout({{{0, 1}, 2}, {{0, 0}, 2}, {{1, 0}, 2}, {{4, 4}, 2}, {{3, 3}, 16}}));
    const std::vector<int> previews = controller->nextNumbers;
    // At (2, 0) the moved 2 touches (1, 0), which links it to (0, 0) and (0, 1). Those four 2s
    // make one 8, and the score grows by that 8.
    Move({4, 4}, {2, 0});
    EXPECT_EQ(Numbers(), Layout({{{2, 0}, 8}, {{3, 3}, 16}})) << puzzletest::DrawBoard(Numbers());
    EXPECT_EQ(controller->gameState->score, 8);
    EXPECT_EQ(controller->nextNumbers, previews) << "the preview row is only used by a move without a merge";
    EXPECT_EQ(controller->Get({2, 0})->sprite.Get()->GetSprite()->name, "mm_brick_8");
    // The board has to be in the store once the move is over, without any call to save it.
    EXPECT_EQ(Stored("UserProgress")["gameStates"]["MoveMerge"]["field"], nlohmann::json(Numbers()));
}

TEST_F(MoveMergeTest, ThreeInARowDoNotMergeAndTheMoveBringsThePreviewsThree) {
    Arrange(Layout({{{0, 0}, 2}, {{1, 0}, 2}, {{4, 4}, 2}, {{3, 3}, 16}}));
    // Only three 2s touch after this move, one short of a group, so the three previewed bricks
    // come onto the board.
    Move({4, 4}, {2, 0});
    EXPECT_EQ(controller->Get({2, 0})->number, 2);
    EXPECT_EQ(controller->Get({0, 0})->number, 2);
    EXPECT_EQ(controller->gameState->score, 0);
    // Three new bricks unless one of them landed into a group of four and merged it away.
    EXPECT_EQ(Count(), 4 + 3) << puzzletest::DrawBoard(Numbers());
    EXPECT_EQ(controller->nextBricks.size(), 3u);
    // Cleared again after the new bricks are placed; while it is set, taps are not taken.
    EXPECT_FALSE(controller->isAnimating);
}

TEST_F(MoveMergeTest, AWalledOffTargetRaisesNoPathAndLeavesTheBoard) {
    // The only neighbours of (4, 4) are (3, 4) and (4, 3), and both are taken.
    const std::vector<int> board = Layout({{{0, 0}, 1}, {{3, 4}, 4}, {{4, 3}, 8}});
    Arrange(board);
    ASSERT_TRUE(TapBrick({0, 0}));
    ASSERT_TRUE(TapEmpty({4, 4}));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(noPaths, 1);
    EXPECT_EQ(Numbers(), board);
    EXPECT_EQ(controller->currentBrick.Get(), nullptr) << "the pick is dropped";
    // A tap on an empty cell without a pick does nothing at all.
    ASSERT_TRUE(TapEmpty({2, 2}));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(noPaths, 1);
    EXPECT_EQ(Numbers(), board);
}

TEST_F(MoveMergeTest, AFullBoardEndsTheGameAndStoresAnEmptyBoard) {
    // Big numbers in a pattern without a group; three cells free. New bricks (1 to 8) never join a group of 4.
    std::vector<int> board(25, 0);
    // One step in x moves the index by 1 and one step in y by 2, modulo 4, so neighbours always
    // differ: (0, 0) is 16, (1, 0) is 32 and (0, 1) is 64.
    const int big[] = {16, 32, 64, 128};
    for (int x = 0; x < 5; ++x)
        for (int y = 0; y < 5; ++y) board[static_cast<std::size_t>(x * 5 + y)] = big[(x + 2 * y) % 4];
    for (const Vector2Int empty : {Vector2Int{4, 4}, Vector2Int{4, 3}, Vector2Int{3, 4}})
        board[static_cast<std::size_t>(empty.x * 5 + empty.y)] = 0;
    Arrange(board);
    // The move swaps one free cell for another, so three stay free and the three new bricks fill
    // the board exactly. The 16 lands beside the 32 at (3, 3) and merges with nothing.
    Move({4, 2}, {4, 3});
    EXPECT_EQ(Count(), 25) << puzzletest::DrawBoard(Numbers());
    EXPECT_EQ(gameOvers, 1);
    EXPECT_TRUE(controller->isAnimating) << "no more taps once the game is over";
    EXPECT_TRUE(controller->gameState->field.empty());
    // The empty board is stored twice, within UserProgress and under the game's own key, and both
    // have to agree.
    EXPECT_EQ(Stored("UserProgress")["gameStates"]["MoveMerge"]["field"], nlohmann::json::array());
    EXPECT_EQ(Stored("MoveMerge")["field"], nlohmann::json::array());
    const engine::Node* panel = controller->GetNode().Parent()->Find("GameOver");
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->ActiveInHierarchy());
}

TEST_F(MoveMergeTest, TheTopScoreSurvivesARestart) {
    Arrange(Layout({{{0, 1}, 2}, {{0, 0}, 2}, {{1, 0}, 2}, {{4, 4}, 2}}));
    Move({4, 4}, {2, 0});
    ASSERT_EQ(controller->gameState->topScore, 8);
    const engine::Node* restart = controller->GetNode().Parent()->Find("restartBtn");
    ASSERT_NE(restart, nullptr);
    ASSERT_TRUE(engine::EventSystem::Of(host->GetEngine()).InjectTapOnNode(*restart));
    // The restart destroys this controller. The handle turns empty when that happens, whereas a
    // raw pointer would dangle, so the member is cleared until a new controller is found.
    const engine::Handle<GameController> old = engine::HandleOf(controller);
    controller = nullptr;
    // Waits until the old controller is gone and a new one has started, for at most 600 frames,
    // which is 10 seconds. While the old one still lives the search may return it, and it is then
    // discarded.
    for (int frame = 0; frame < 600 && (old || !controller || !controller->HasStarted()); ++frame) {
        host->RunFrames(1);
        controller = host->GetEngine().FindComponent<GameController>();
        if (controller == old.Get()) controller = nullptr;
    }
    ASSERT_NE(controller, nullptr) << "the scene was not loaded again";
    Settle();
    EXPECT_EQ(controller->gameState->score, 0);
    EXPECT_EQ(controller->gameState->topScore, 8);
    EXPECT_EQ(Count(), 5) << "a new game";
    // And from the store, as the next run reads it.
    movemerge::UserProgress::Forget();
    // Forget dropped the object in memory, so the 8 can only come from what was stored.
    EXPECT_EQ(movemerge::UserProgress::Current().GetGameState(GameController::kGameId).topScore, 8);
    // Empty although five bricks stand on the board: the starting bricks of a new game are not in
    // the store yet.
    EXPECT_TRUE(movemerge::UserProgress::Current().GetGameState(GameController::kGameId).field.empty());
}

}  // namespace
