// A brick's looks: its picture by number, the selection outline of a group, the tutorial mask, and the
// board's layout arrays.
#include "PuzzleTable.h"

#include "CellPrinting.h"

#include "core/BoardGeometry.h"

#include "engine/ui/Image.h"
#include "engine/ui/Layout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using engine::Vector2Int;
using puzzletest::PuzzleTable;
using puzzletest::QuietBoardWith;

// The cases fill this by position, so the order of the fields matters. A value-initialised Outline
// means that no piece is shown.
struct Outline {
    bool top, bottom, left, right;
    bool leftTop, rightTop, leftBottom, rightBottom;
    friend bool operator==(const Outline&, const Outline&) = default;
};

// Lets a failed comparison print the pieces by name.
std::ostream& operator<<(std::ostream& out, const Outline& o) {
    return out << "sides T" << o.top << " B" << o.bottom << " L" << o.left << " R" << o.right << ", corners LT"
               << o.leftTop << " RT" << o.rightTop << " LB" << o.leftBottom << " RB" << o.rightBottom;
}

// A piece also counts as hidden when one of its parents is inactive, so switching off the whole
// outline is enough.
bool Shown(const engine::Handle<engine::Node>& piece) { return piece && piece.Get()->ActiveInHierarchy(); }

Outline OutlineOf(const NumberedBrick& brick) {
    const BrickLight& light = *brick.brickLight.Get();
    return {Shown(light.top),     Shown(light.bottom),   Shown(light.left),       Shown(light.right),
            Shown(light.leftTop), Shown(light.rightTop), Shown(light.leftBottom), Shown(light.rightBottom)};
}

// Gives an empty name when the image or its sprite is missing, so the comparison fails instead of
// reading through null.
std::string PictureOf(const NumberedBrick& brick) {
    const engine::Image* image = brick.sprite.Get();
    return image && image->GetSprite() ? image->GetSprite()->name : "";
}

// Each test starts with a freshly opened table and a dealt game; those that need certain numbers
// arrange the board themselves.
class BrickLookTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(table.IsOpen());
        table.StartGame();
    }
    PuzzleTable table;
};

struct OutlineCase {
    const char* name;
    std::vector<Vector2Int> group;  // the first is tapped
    std::vector<std::pair<Vector2Int, Outline>> expected;
};

TEST_F(BrickLookTest, SelectedGroupDrawsOneOuterBorder) {
    // Short names keep the rows readable, in the order T, B, L, R, LT, RT, LB, RB. A side is drawn
    // where no brick of the group adjoins, and a corner where both sides meeting there are drawn:
    // in the pair, the left brick shows T, B and L, and so LT and LB.
    constexpr bool o = true, _ = false;
    const OutlineCase cases[] = {
        {"a pair side by side",
         {{1, 2}, {2, 2}},
         {{{1, 2}, {o, o, o, _, o, _, o, _}}, {{2, 2}, {o, o, _, o, _, o, _, o}}}},
        {"a plus",
         {{2, 2}, {2, 3}, {2, 1}, {1, 2}, {3, 2}},
         {{{2, 2}, {_, _, _, _, _, _, _, _}},
          {{2, 3}, {o, _, o, o, o, o, _, _}},
          {{2, 1}, {_, o, o, o, _, _, o, o}},
          {{1, 2}, {o, o, o, _, o, _, o, _}},
          {{3, 2}, {o, o, _, o, _, o, _, o}}}},
        {"a corner of three: the inner corner gets no piece",
         {{0, 0}, {1, 0}, {0, 1}},
         {{{0, 0}, {_, o, o, _, _, _, o, _}}, {{1, 0}, {o, o, _, o, _, o, _, o}}, {{0, 1}, {o, _, o, o, o, o, _, _}}}},
    };
    for (const OutlineCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Gives the group's cells the number 7, so that one tap on its first cell selects them
        // all.
        table.Arrange(QuietBoardWith(7, c.group));
        ASSERT_TRUE(table.Tap(c.group.front()));
        for (const auto& [cell, outline] : c.expected) {
            const NumberedBrick& brick = *table.Controller().Get(cell);
            EXPECT_EQ(OutlineOf(brick), outline) << "brick at (" << cell.x << ", " << cell.y << ")";
            // The outline lies over its brick, although it lives beside the board.
            const engine::Node& light = brick.brickLight.Get()->GetNode();
            EXPECT_FALSE(light.IsChildOf(&brick.GetNode()));
            // World positions are compared because the two nodes have different parents, so their
            // local positions do not share an origin.
            const engine::Vector2 at = engine::RectLayout::WorldPosition(light);
            const engine::Vector2 centre = engine::RectLayout::WorldPosition(brick.GetNode());
            EXPECT_NEAR(at.x, centre.x, 0.01);
            EXPECT_NEAR(at.y, centre.y, 0.01);
        }
        // A tap elsewhere takes the whole border away.
        ASSERT_TRUE(table.Tap({4, 4}));
        for (const auto& [cell, outline] : c.expected)
            EXPECT_EQ(OutlineOf(*table.Controller().Get(cell)), (Outline{})) << "after deselecting";
    }
}

TEST_F(BrickLookTest, OutlinesAreDrawnAboveEveryBrick) {
    const engine::Node* field = table.Controller().fieldTransform.Get();
    const engine::Node* container = field->Parent();
    const NumberedBrick* brick = table.Controller().Get(0, 0);
    const engine::Node& light = brick->brickLight.Get()->GetNode();
    EXPECT_EQ(light.Parent(), container);
    // Both nodes share a parent, so the sibling order decides which is drawn on top.
    EXPECT_GT(light.SiblingIndex(), field->SiblingIndex());
    // When the brick goes, its outline goes with it.
    table.Controller().Clear();
    // Relies on Clear leaving the node alive until a later frame, since the handle is taken from
    // it only now; the two steps then let the destruction happen.
    const engine::Handle<engine::Node> lightHandle = light.GetHandle();
    table.Step(2);
    EXPECT_FALSE(lightHandle);
}

TEST_F(BrickLookTest, NumberNamesTheBrickAndColourIndexPicksItsPicture) {
    NumberedBrick& brick = *table.Controller().Get(0, 0);
    brick.SetNumber(10);
    EXPECT_EQ(brick.Name(), "10");
    // The colour index counts from 0 and the picture names from 1, so index 10 shows brick_11.
    brick.SetColorIndex(10);
    EXPECT_EQ(PictureOf(brick), "brick_11");
    brick.PlaySelect();
    EXPECT_EQ(PictureOf(brick), "brick_select_11");

    // Past the end of a shorter list, the last picture serves.
    brick.defaultSprites.resize(5);
    // Five pictures leave indices 0 to 4, so 10 is held at 4, which is brick_5. It also replaces
    // the selected picture set above with the plain one.
    brick.SetColorIndex(10);
    EXPECT_EQ(PictureOf(brick), "brick_5");
    // Negative indices are held at 0 in the same way.
    brick.SetColorIndex(-3);
    EXPECT_EQ(PictureOf(brick), "brick_1");
    EXPECT_FALSE(brick.label.Get()->GetNode().ActiveSelf());
}

TEST_F(BrickLookTest, MaskedBrickRefusesTapsUntilUnmasked) {
    table.Arrange(TUTORIAL_BOARD);
    // Cell (1, 2) is a 1 in the tutorial board, inside the block of six 1s that fills columns 0 to
    // 2 of rows 2 and 3.
    NumberedBrick& one = *table.Controller().Get(1, 2);
    one.SetMask(true);
    EXPECT_TRUE(one.Mask());
    EXPECT_FALSE(one.isActive);
    // The tap itself still reaches the brick; the refusal shows in the log line and in the empty
    // selection.
    ASSERT_TRUE(table.Tap({1, 2}));
    EXPECT_EQ(table.Log().Count("1 active:False"), 1u);
    EXPECT_TRUE(table.SelectedCells().empty());

    one.SetMask(false);
    EXPECT_FALSE(one.Mask());
    ASSERT_TRUE(table.Tap({1, 2}));
    // Unmasking one brick is enough to select the whole block of six.
    EXPECT_EQ(table.SelectedCells().size(), 6u);
}

TEST_F(BrickLookTest, ForcedTutorialStepsSpawnMaskedBricks) {
    // Has to be set before the board is arranged, because bricks take their mask when they are
    // spawned.
    table.Controller().isForceGuide = true;
    table.Arrange(TUTORIAL_BOARD);
    table.Controller().ForEach([](NumberedBrick* brick) { EXPECT_TRUE(brick->Mask()); });
    table.Controller().isForceGuide = false;
    table.Arrange(TUTORIAL_BOARD);
    table.Controller().ForEach([](NumberedBrick* brick) { EXPECT_FALSE(brick->Mask()); });
}

TEST_F(BrickLookTest, LayoutArraysOfTheWrongLengthLoadNothing) {
    // A 5 by 5 board needs 25 numbers; 24 and 26 miss that by one on either side.
    for (const std::size_t length : {std::size_t{0}, std::size_t{24}, std::size_t{26}}) {
        // Clears the board first, so that any live brick found afterwards must come from the load
        // that should have been refused.
        table.Arrange(std::vector<int>(25, 0));
        const std::vector<int> numbers(length, 2);
        EXPECT_FALSE(table.Controller().LoadGame(numbers)) << length;
        table.Step();
        EXPECT_TRUE(table.LiveBricks().empty()) << length;
    }
    table.Arrange(std::vector<int>(25, 0));
    ASSERT_TRUE(table.Controller().LoadGame(TUTORIAL_BOARD));
    table.Step();
    EXPECT_EQ(table.LiveBricks().size(), 25u);
    EXPECT_EQ(table.Numbers(), std::vector<int>(TUTORIAL_BOARD.begin(), TUTORIAL_BOARD.end()));
    EXPECT_EQ(PictureOf(*table.Controller().Get(4, 0)), "brick_4");

    // Zero and below are empty cells.
    std::vector<int> holes(TUTORIAL_BOARD.begin(), TUTORIAL_BOARD.end());
    // Index 3 is cell (0, 3) and index 7 is cell (1, 2), since 7 = 1 * 5 + 2. With two holes, 23
    // of the 25 bricks remain.
    holes[3] = 0;
    holes[7] = -2;
    table.Arrange(holes);
    EXPECT_EQ(table.LiveBricks().size(), 23u);
    EXPECT_EQ(table.Controller().Get(0, 3), nullptr);
    EXPECT_EQ(table.Controller().Get(1, 2), nullptr);
}

TEST_F(BrickLookTest, BrickTakenOffTheBoardHasNoCell) {
    NumberedBrick* brick = table.Controller().Get(3, 1);
    EXPECT_EQ(table.Controller().GetV2Int(brick), (Vector2Int{3, 1}));
    // Only empties the cell: the brick itself lives on and can still be asked about.
    table.Controller().Set({3, 1}, nullptr);
    // The lookup goes by what the board holds, not by the brick's own `pos`, which keeps its old
    // value. (-1, -1) stands for "not on the board", and a null brick gets it too.
    EXPECT_EQ(table.Controller().GetV2Int(brick), (Vector2Int{-1, -1}));
    EXPECT_EQ(brick->pos, (Vector2Int{3, 1}));  // the last cell it was stored into
    EXPECT_EQ(table.Controller().GetV2Int(nullptr), (Vector2Int{-1, -1}));
}

TEST_F(BrickLookTest, CellsSitInTheBoardAreaByTheBrickPivot) {
    // The field is 950 × 950: 190 per cell, a centred pivot puts a brick in the middle of its cell.
    const GameController_Vantle& controller = table.Controller();
    // Each coordinate is (cell + 0.5) * 190, so cell (4, 2) gives 855 and 475.
    EXPECT_EQ(controller.GetBrickPosition({0, 0}), (engine::Vector2{95, 95}));
    EXPECT_EQ(controller.GetBrickPosition({4, 2}), (engine::Vector2{855, 475}));
    // Rows past the top are not clamped: 7.5 * 190 = 1425.
    EXPECT_EQ(controller.GetBrickPosition({1, 7}), (engine::Vector2{285, 1425}));  // above the board
    const NumberedBrick& brick = *controller.Get(2, 3);
    // With both anchors in the field's lower-left corner, the anchored position equals the brick
    // position: cell (2, 3) gives 2.5 * 190 = 475 and 3.5 * 190 = 665.
    EXPECT_EQ(brick.Transform().anchorMin, (engine::Vector2{0, 0}));
    EXPECT_EQ(brick.Transform().anchorMax, (engine::Vector2{0, 0}));
    EXPECT_EQ(brick.Transform().anchoredPosition, (engine::Vector2{475, 665}));
    // The controller supplies its own board size and keeps the order above, below, left, right.
    EXPECT_EQ(controller.GetAdjacentCoords({0, 0}), (std::vector<Vector2Int>{{0, 1}, {1, 0}}));
    EXPECT_EQ(controller.GetAdjacentCoords({2, 2}), (std::vector<Vector2Int>{{2, 3}, {2, 1}, {1, 2}, {3, 2}}));
    EXPECT_EQ(controller.GetAdjacentCoords({4, 4}), (std::vector<Vector2Int>{{4, 3}, {3, 4}}));
}

}  // namespace
