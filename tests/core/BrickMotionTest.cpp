// How bricks move: the stepwise slide along the first shortest path, moves at 2000 units per second, and the
// 0.25 s landing after which the turn goes on.
#include "PuzzleTable.h"

#include "CellPrinting.h"

#include "core/BoardGeometry.h"

#include "engine/core/Engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

namespace {

using engine::Vector2Int;
using puzzletest::PuzzleTable;
using puzzletest::QuietBoardWith;
using Cells = std::vector<Vector2Int>;

// The cell whose brick position `position` is exactly on, if any.
std::optional<Vector2Int> CellAt(const GameController_Vantle& controller, engine::Vector2 position) {
    for (int x = 0; x < 5; ++x) {
        for (int y = 0; y < 5; ++y) {
            const engine::Vector2 at = controller.GetBrickPosition({static_cast<float>(x), static_cast<float>(y)});
            if (std::abs(at.x - position.x) < 0.01f && std::abs(at.y - position.y) < 0.01f) return Vector2Int{x, y};
        }
    }
    return std::nullopt;
}

struct SlideCase {
    const char* name;
    Vector2Int select;  // tapped first
    Vector2Int target;  // tapped second: the group merges into it
    Vector2Int watched;
    Cells expected;     // the cells the watched brick rests on, in order
};

TEST(BrickMotionTest, SlidingBricksStepAlongTheFirstShortestPath) {
    const SlideCase cases[] = {
        // As short through (1, 3), but "below" is tried before "left".
        {"below before left", {1, 2}, {1, 2}, {2, 3}, {{2, 3}, {2, 2}, {1, 2}}},
        {"around the corner", {1, 2}, {2, 2}, {0, 3}, {{0, 3}, {0, 2}, {1, 2}, {2, 2}}},
    };
    for (const SlideCase& c : cases) {
        SCOPED_TRACE(c.name);
        PuzzleTable table;
        ASSERT_TRUE(table.IsOpen());
        table.StartGame();
        table.Arrange(TUTORIAL_BOARD);
        const engine::Handle<NumberedBrick> watched = engine::HandleOf(table.Controller().Get(c.watched));
        ASSERT_TRUE(table.Tap(c.select));
        ASSERT_TRUE(table.Tap(c.target));
        // Read every frame after the tweens have moved it: it is destroyed in the frame it reaches the target.
        Cells rested{c.watched};
        engine::Engine& engine = table.GetEngine();
        const engine::FrameHookId hook = engine.AddFrameHook(engine::FramePhase::LateUpdate, [&] {
            const NumberedBrick* brick = watched.Get();
            if (!brick) return;
            if (const auto cell = CellAt(table.Controller(), brick->Transform().anchoredPosition);
                cell && *cell != rested.back())
                rested.push_back(*cell);
        });
        ASSERT_TRUE(table.Settle());
        engine.RemoveFrameHook(hook);
        EXPECT_FALSE(watched);
        EXPECT_EQ(rested, c.expected);
        EXPECT_EQ(table.NumberAt(c.target), 2);
    }
}

TEST(BrickMotionTest, ThreeCellFallOf200UnitCellsTakesATenthOfASecondPerCellThenLandsIn025) {
    puzzletest::TableOptions options;
    options.frame = 0.005f;
    PuzzleTable table(options);
    ASSERT_TRUE(table.IsOpen());
    // A 1000 × 1000 board area: 200 units a cell.
    table.Controller().fieldTransform.Get()->Parent()->Transform().sizeDelta = {1060, 1060};
    table.StartGame();
    ASSERT_EQ(table.Controller().GetBrickPosition({0, 1}).y - table.Controller().GetBrickPosition({0, 0}).y, 200.0f);

    // Four 5s at the bottom of column 2 merge into (2, 0); the 3 on top then falls three cells to (2, 1).
    std::vector<int> board = QuietBoardWith(5, {{2, 0}, {2, 1}, {2, 2}, {2, 3}});
    board[2 * 5 + 4] = 3;
    table.Arrange(board);
    const engine::Handle<NumberedBrick> three = engine::HandleOf(table.Controller().Get(2, 4));
    const float startY = three.Get()->Transform().anchoredPosition.y;
    const float endY = table.Controller().GetBrickPosition({2, 1}).y;
    ASSERT_TRUE(table.Tap({2, 0}));
    ASSERT_TRUE(table.Tap({2, 0}));

    engine::Engine& engine = table.GetEngine();
    double lastStill = -1, arrived = -1, refilled = -1;
    for (int frame = 0; frame < 1000 && refilled < 0; ++frame) {
        table.Step();
        const float y = three.Get()->Transform().anchoredPosition.y;
        if (y == startY) lastStill = engine.Time();
        if (arrived < 0 && y == endY) arrived = engine.Time();
        if (arrived >= 0 && table.Controller().Get(2, 2) != nullptr && refilled < 0) refilled = engine.Time();
    }
    ASSERT_GE(lastStill, 0);
    ASSERT_GE(arrived, 0);
    ASSERT_GE(refilled, 0);
    EXPECT_NEAR(arrived - lastStill, 0.3, 0.0101);
    // The fall's end (and so the refill) waits for the first fallen brick's landing.
    EXPECT_NEAR(refilled - arrived, 0.25, 0.0101);
    EXPECT_EQ(three.Get()->pos, (Vector2Int{2, 1}));
}

TEST(BrickMotionTest, AnimationCallbacksOutliveTheirBrick) {
    PuzzleTable table;
    ASSERT_TRUE(table.IsOpen());
    table.StartGame();
    NumberedBrick* brick = table.Controller().Get(0, 0);
    int landed = 0, merged = 0;
    const double start = table.GetEngine().Time();
    double landedAt = -1;
    brick->DoLandingAnimation([&] {
        ++landed;
        landedAt = table.GetEngine().Time();
    });
    brick->DoMergingAnimation([&] { ++merged; });
    engine::Destroy(&brick->GetNode());
    table.RunFor(0.5);
    EXPECT_EQ(landed, 1);
    EXPECT_EQ(merged, 1);
    EXPECT_NEAR(landedAt - start, 0.25, 1.0 / 60 + 1e-6);
}

TEST(BrickMotionTest, MovesOfADestroyedBrickNeverCallBack) {
    PuzzleTable table;
    ASSERT_TRUE(table.IsOpen());
    table.StartGame();
    NumberedBrick* brick = table.Controller().Get(0, 0);
    int arrived = 0;
    brick->DoLocalPath({{95, 500}, {500, 500}}, [&] { ++arrived; });
    table.Step(3);
    engine::Destroy(&brick->GetNode());
    table.RunFor(1.0);
    EXPECT_EQ(arrived, 0);

    NumberedBrick* other = table.Controller().Get(1, 1);
    other->DoLocalPath({}, [&] { ++arrived; });
    EXPECT_EQ(arrived, 1);  // nothing to travel: at once
    other->DoLocalMove(other->Transform().anchoredPosition, [&] { ++arrived; });
    EXPECT_EQ(arrived, 2);
}

}  // namespace
