/*
 * Pins down the board's coordinate rules with tables of cases: the order in which neighbours are
 * listed, the mapping between cells and positions in a flat layout array, and the tutorial board
 * stored in that form. Cells are (x, y) with y = 0 at the bottom, and a column's cells lie next to
 * each other in the array.
 */
#include "core/BoardGeometry.h"

#include "CellPrinting.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using engine::Vector2Int;
using Cells = std::vector<Vector2Int>;

// `bricksCount` is columns by rows, and `expected` is compared in order, so a reordering of the
// neighbours fails too.
struct AdjacentCase {
    const char* name;
    Vector2Int bricksCount;
    Vector2Int cell;
    Cells expected;
};

TEST(BoardGeometryTest, NeighboursComeAboveBelowLeftRightAndStayOnTheBoard) {
    const AdjacentCase cases[] = {
        {"bottom-left corner", {5, 5}, {0, 0}, {{0, 1}, {1, 0}}},
        {"centre", {5, 5}, {2, 2}, {{2, 3}, {2, 1}, {1, 2}, {3, 2}}},
        {"top-right corner", {5, 5}, {4, 4}, {{4, 3}, {3, 4}}},
        {"top-left corner", {5, 5}, {0, 4}, {{0, 3}, {1, 4}}},
        {"bottom-right corner", {5, 5}, {4, 0}, {{4, 1}, {3, 0}}},
        {"bottom edge", {5, 5}, {2, 0}, {{2, 1}, {1, 0}, {3, 0}}},
        {"left edge", {5, 5}, {0, 2}, {{0, 3}, {0, 1}, {1, 2}}},
        {"wide board, top row", {3, 2}, {1, 1}, {{1, 0}, {0, 1}, {2, 1}}},
        {"one-cell board", {1, 1}, {0, 0}, {}},
        {"cell right of the board", {5, 5}, {5, 2}, {{4, 2}}},
        {"cell below the board", {5, 5}, {1, -1}, {{1, 0}}},
    };
    // The bounds test applies to each neighbour, not to the cell asked about: (5, 2) is off a 5 by
    // 5 board, yet its left neighbour (4, 2) is still returned.
    for (const AdjacentCase& c : cases) {
        EXPECT_EQ(GetAdjacentCoords(c.cell, c.bricksCount), c.expected) << c.name;
    }
}

TEST(BoardGeometryTest, LayoutIndexRunsColumnByColumnFromTheBottomUp) {
    struct Case {
        Vector2Int cell;
        int rows;
        int index;
    };
    // The index is x * rows + y: cell (2, 1) with 3 rows gives 2 * 3 + 1 = 7.
    const Case cases[] = {
        {{0, 0}, 5, 0}, {{0, 4}, 5, 4}, {{1, 0}, 5, 5}, {{4, 0}, 5, 20}, {{4, 4}, 5, 24}, {{2, 1}, 3, 7},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetLayoutIndex(c.cell, c.rows), c.index) << "cell (" << c.cell.x << ", " << c.cell.y << ")";
        EXPECT_EQ(GetLayoutCell(c.index, c.rows), c.cell) << "index " << c.index;
    }
    for (int index = 0; index < 25; ++index) {
        EXPECT_EQ(GetLayoutIndex(GetLayoutCell(index, 5), 5), index);
    }
}

TEST(BoardGeometryTest, TutorialBoardReadsAsDrawnTopRowFirst) {
    // What the player sees, top row (y = 4) first.
    const int drawn[5][5] = {
        {2, 2, 2, 3, 3},
        {1, 1, 1, 3, 3},
        {1, 1, 1, 2, 1},
        {3, 3, 2, 2, 3},
        {1, 3, 3, 1, 4},
    };
    // Has to stop the test on a wrong size, since the loops below index the array without a check.
    ASSERT_EQ(TUTORIAL_BOARD.size(), static_cast<std::size_t>(TUTORIAL_BOARD_SIZE.x * TUTORIAL_BOARD_SIZE.y));
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 5; ++x) {
            // The drawing starts with the top row, so y is flipped: cell (4, 0) is drawn[4][4],
            // the 4 stored at index 20.
            EXPECT_EQ(TUTORIAL_BOARD[GetLayoutIndex({x, y}, TUTORIAL_BOARD_SIZE.y)], drawn[4 - y][x])
                << "cell (" << x << ", " << y << ")";
        }
    }
}

}  // namespace
