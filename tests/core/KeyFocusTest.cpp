// Playing the board with keys on the test table: the focus ring appears only after a key, the arrows move it
// over the bricks, Enter taps the focused brick as a finger would, and a mouse player never sees a ring.
#include "PuzzleTable.h"

#include "core/BoardGeometry.h"
#include "ui/KeyFocus.h"

#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/input/EventSystem.h"

#include <SDL_keycode.h>
#include <gtest/gtest.h>

#include <vector>

namespace {

using engine::Vector2Int;
using puzzletest::PuzzleTable;

class KeyFocusTest : public testing::Test {
protected:
    // KeyFocus is installed after the board is arranged, and one frame runs before the test body.
    // No key has been injected by then, so each test starts without one. A failed ASSERT in SetUp
    // keeps the test body from running.
    void SetUp() override {
        ASSERT_TRUE(table.IsOpen());
        table.StartGame();
        table.Arrange(TUTORIAL_BOARD);
        focus = UI::KeyFocus::Install(table.GetEngine());
        ASSERT_NE(focus, nullptr);
        table.Step();
    }
    // The injection alone steps nothing. The two frames let the key take effect before the caller
    // reads the focus or the ring.
    void Press(std::int32_t key) {
        engine::EventSystem::Of(table.GetEngine()).InjectKey(key);
        table.Step(2);
    }
    // Null for a cell without a brick. A focus on nothing is null as well, so a comparison with
    // Focused() only means something for a cell that holds a brick.
    const engine::Node* BrickNode(Vector2Int cell) {
        const NumberedBrick* brick = table.Controller().Get(cell);
        return brick ? &brick->GetNode() : nullptr;
    }
    // Walks the whole tree below the node and counts rings that are active in the hierarchy. A
    // ring kept in the tree but hidden counts 0, and a second visible ring would show as 2.
    static int Rings(const engine::Node& node) {
        int count = node.Name() == UI::KeyFocus::kRingName && node.ActiveInHierarchy() ? 1 : 0;
        for (const engine::Node* child : node.Children()) count += Rings(*child);
        return count;
    }
    int Rings() { return Rings(table.GetEngine().SceneRoot()); }

    PuzzleTable table;
    UI::KeyFocus* focus = nullptr;
};

TEST_F(KeyFocusTest, TheRingShowsOnlyAfterAKeyAndNeverForTheMouse) {
    ASSERT_TRUE(table.Tap({1, 2}));
    table.Step();
    EXPECT_FALSE(focus->RingShown());
    EXPECT_EQ(Rings(), 0) << "a mouse or touch player sees no ring";
    // Alt+Enter is the window's (full screen), not a tap.
    engine::EventSystem::Of(table.GetEngine()).InjectKey(SDLK_LALT, false);
    table.Step();
    Press(SDLK_RETURN);
    EXPECT_FALSE(focus->RingShown());
    // Alt is let go before Down is pressed, so the arrow arrives as a plain key.
    engine::EventSystem::Of(table.GetEngine()).InjectKey(SDLK_LALT, true);
    table.Step(2);
    Press(SDLK_DOWN);
    EXPECT_TRUE(focus->RingShown());
    EXPECT_EQ(focus->Focused(), BrickNode({2, 2})) << "the first key only shows the ring, on the board's middle";
    EXPECT_EQ(Rings(), 1);
}

// The first Right moves nothing: it only brings up the ring at (2, 2), from where the steps below
// are counted. Up raises y, so row 4 is the top.
TEST_F(KeyFocusTest, ArrowsMoveOverTheBricksAndEnterTapsTheFocusedOne) {
    Press(SDLK_RIGHT);
    ASSERT_EQ(focus->Focused(), BrickNode({2, 2}));
    struct Step {
        std::int32_t key;
        Vector2Int cell;
    } const steps[] = {
        {SDLK_LEFT, {1, 2}}, {SDLK_UP, {1, 3}}, {SDLK_UP, {1, 4}}, {SDLK_UP, {1, 4}},  // the top row holds it
        {SDLK_LEFT, {0, 4}}, {SDLK_DOWN, {0, 3}}, {SDLK_DOWN, {0, 2}},
    };
    for (const Step& step : steps) {
        Press(step.key);
        EXPECT_EQ(focus->Focused(), BrickNode(step.cell)) << "to " << step.cell.x << "," << step.cell.y;
    }
    // The last step left the focus at (0, 2), so the selection must be the brick of that cell.
    Press(SDLK_RETURN);
    EXPECT_EQ(table.Controller().curSelect.Get(), table.Controller().Get({0, 2}))
        << "Enter taps the focused brick, which selects its group";
    EXPECT_FALSE(table.SelectedCells().empty());
    Press(SDLK_SPACE);
    // The merge, the fall and the refill take many frames. The numbers are read once they are
    // over.
    table.Settle();
    EXPECT_NE(table.Numbers(), std::vector<int>(TUTORIAL_BOARD.begin(), TUTORIAL_BOARD.end()))
        << "Space taps too: the second tap merges";
    EXPECT_TRUE(focus->Focused() != nullptr) << "the focus stays on the board after the merge";
}

}  // namespace
