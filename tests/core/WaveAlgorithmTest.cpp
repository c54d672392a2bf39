/*
 * Checks the area and path searches in two ways: against hand-written results on the tutorial
 * board, where the exact order of cells matters, and against an independent breadth-first search
 * on seeded random boards, where the choice among equally short paths is left open. The searches
 * take a grid, a start, a neighbour function and a content test, so the tests pass Adjacent with a
 * predicate such as Holds. Between the two, the same searches run over differently addressed grids
 * and a grid of pointers. CheckArea and CheckPath judge each random result by the distances that
 * Distances computes.
 */
#include "core/WaveAlgorithm.h"

#include "core/BoardGeometry.h"

#include "CellPrinting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <deque>
#include <functional>
#include <optional>
#include <random>
#include <vector>

namespace {

using engine::Vector2Int;
using Cells = std::vector<Vector2Int>;
// A 5 x 5 board of numbers addressed grid[x][y]; 0 is an empty cell.
using Grid = std::array<std::array<int, 5>, 5>;

constexpr Vector2Int kSize{5, 5};

// Goes through GetLayoutIndex cell by cell, so the coordinates expected below follow the layout's
// own mapping and not a second one kept here.
Grid TutorialGrid() {
    Grid grid{};
    for (int x = 0; x < kSize.x; ++x) {
        for (int y = 0; y < kSize.y; ++y) grid[x][y] = TUTORIAL_BOARD[GetLayoutIndex({x, y}, kSize.y)];
    }
    return grid;
}

std::vector<Vector2Int> Adjacent(Vector2Int cell) { return GetAdjacentCoords(cell, kSize); }

// The number is captured by value, so the predicate stays valid after this call returns.
std::function<bool(int)> Holds(int number) {
    return [number](int content) { return content == number; };
}

// ---- the tutorial board ----

struct AreaCase {
    const char* name;
    Vector2Int start;
    int number;
    Cells expected;
};

TEST(WaveAlgorithmTest, AreaOnTheTutorialBoardComesInDiscoveryOrder) {
    const AreaCase cases[] = {
        {"the ones around (1, 2)", {1, 2}, 1, {{1, 2}, {1, 3}, {0, 2}, {2, 2}, {0, 3}, {2, 3}}},
        {"the single 4", {4, 0}, 4, {{4, 0}}},
        {"twos along the top row", {0, 4}, 2, {{0, 4}, {1, 4}, {2, 4}}},
        {"threes in the top-right corner, below before left", {4, 4}, 3, {{4, 4}, {4, 3}, {3, 4}, {3, 3}}},
        // The start is never tested: a failing start still spreads to its passing neighbours.
        {"ones next to the 4", {4, 0}, 1, {{4, 0}, {3, 0}}},
        {"nothing passes", {2, 2}, 9, {{2, 2}}},
    };
    const Grid grid = TutorialGrid();
    for (const AreaCase& c : cases) {
        // Vectors compare element by element, so neighbour order counts. From (1, 2) the failing
        // (1, 1) is dropped and (1, 3), (0, 2), (2, 2) join; expanding (1, 3) then adds (0, 3) and
        // (2, 3).
        EXPECT_EQ(WaveAlgorithm::GetArea(grid, c.start, Adjacent, Holds(c.number)), c.expected) << c.name;
    }
}

struct PathCase {
    const char* name;
    Vector2Int start;
    Vector2Int end;
    int number;
    // Includes both ends; empty when there is no way.
    Cells expected;
};

TEST(WaveAlgorithmTest, PathOnTheTutorialBoardIsTheFirstShortestFound) {
    const PathCase cases[] = {
        // Through (1, 3) is as short, but "below" is tried before "left".
        {"below before left", {2, 3}, {1, 2}, 1, {{2, 3}, {2, 2}, {1, 2}}},
        {"around the corner", {0, 3}, {2, 2}, 1, {{0, 3}, {0, 2}, {1, 2}, {2, 2}}},
        {"to itself", {3, 1}, {3, 1}, 9, {{3, 1}}},
        {"the lone 1 at (4, 2) is out of reach", {1, 2}, {4, 2}, 1, {}},
        {"an end that fails the test", {1, 2}, {1, 1}, 1, {}},
        // The start (a 2) is not tested; of three shortest ways the one through (0, 2) is dequeued first.
        {"from a failing start", {0, 4}, {2, 2}, 1, {{0, 4}, {0, 3}, {0, 2}, {1, 2}, {2, 2}}},
    };
    const Grid grid = TutorialGrid();
    for (const PathCase& c : cases) {
        EXPECT_EQ(WaveAlgorithm::GetPath(grid, c.start, c.end, Adjacent, Holds(c.number)), c.expected) << c.name;
    }
}

// ---- grids of any shape ----

struct CellGrid {
    Grid grid;
    // Reads by whole cell, where nested containers need [x][y] and the callable needs (x, y).
    int operator[](Vector2Int cell) const { return grid[cell.x][cell.y]; }
};

TEST(WaveAlgorithmTest, EveryWayOfAddressingTheGridGivesTheSameSearch) {
    const Grid grid = TutorialGrid();
    const auto callable = [&grid](int x, int y) { return grid[x][y]; };
    const CellGrid byCell{grid};
    std::vector<std::vector<int>> nested(5, std::vector<int>(5));
    for (int x = 0; x < 5; ++x) {
        for (int y = 0; y < 5; ++y) nested[x][y] = grid[x][y];
    }

    for (int i = 0; i < 25; ++i) {
        const Vector2Int start = GetLayoutCell(i, 5);
        const auto same = Holds(grid[start.x][start.y]);
        const Cells area = WaveAlgorithm::GetArea(grid, start, Adjacent, same);
        EXPECT_EQ(WaveAlgorithm::GetArea(callable, start, Adjacent, same), area);
        EXPECT_EQ(WaveAlgorithm::GetArea(byCell, start, Adjacent, same), area);
        EXPECT_EQ(WaveAlgorithm::GetArea(nested, start, Adjacent, same), area);
        // (2, 2) holds 1, so a start with another number must give an empty path in all four
        // forms, while the 1s connected to it give a real one.
        const Cells path = WaveAlgorithm::GetPath(grid, start, {2, 2}, Adjacent, same);
        EXPECT_EQ(WaveAlgorithm::GetPath(callable, start, {2, 2}, Adjacent, same), path);
        EXPECT_EQ(WaveAlgorithm::GetPath(byCell, start, {2, 2}, Adjacent, same), path);
        EXPECT_EQ(WaveAlgorithm::GetPath(nested, start, {2, 2}, Adjacent, same), path);
    }
}

TEST(WaveAlgorithmTest, CellsHoldingReferencesWithEmptyCells) {
    // The game's grid holds brick references, null for an empty cell; the path of a moved brick runs
    // through empty cells only.
    const int seven = 7;
    // Value-initialised, so cells not set below are null.
    std::array<std::array<const int*, 3>, 3> field{};
    field[1][0] = &seven;  // a wall in the middle column, open at the top
    field[1][1] = &seven;
    const auto empty = [](const int* brick) { return brick == nullptr; };
    // The field needs its own bounds: Adjacent would offer cells of the 5 x 5 board that lie
    // outside it.
    const auto adjacent3 = [](Vector2Int cell) { return GetAdjacentCoords(cell, {3, 3}); };
    // The wall blocks the direct way, so the path climbs column 0, crosses at (1, 2) and comes
    // down column 2.
    EXPECT_EQ(WaveAlgorithm::GetPath(field, {0, 0}, {2, 0}, adjacent3, empty),
              (Cells{{0, 0}, {0, 1}, {0, 2}, {1, 2}, {2, 2}, {2, 1}, {2, 0}}));
    EXPECT_EQ(WaveAlgorithm::GetArea(field, {1, 0}, adjacent3, [](const int* brick) { return brick != nullptr; }),
              (Cells{{1, 0}, {1, 1}}));
}

// ---- properties on random boards ----

constexpr int kUnreachable = -1;

// Plain breadth-first distances from `start` through passing cells (start itself not tested).
template <class Pred>
std::array<std::array<int, 5>, 5> Distances(const Grid& grid, Vector2Int start, Pred pass) {
    std::array<std::array<int, 5>, 5> dist;
    // The fill must precede any read, because the array starts uninitialised and kUnreachable also
    // marks a cell as not yet visited.
    for (auto& column : dist) column.fill(kUnreachable);
    dist[start.x][start.y] = 0;
    std::deque<Vector2Int> queue{start};
    while (!queue.empty()) {
        const Vector2Int c = queue.front();
        queue.pop_front();
        for (const Vector2Int n : Adjacent(c)) {
            // A cell gets its distance when it is queued, not when it is taken out, so it enters
            // the queue once and keeps its first, smallest distance. The start already has 0 and
            // is therefore neither tested nor queued again.
            if (dist[n.x][n.y] != kUnreachable || !pass(grid[n.x][n.y])) continue;
            dist[n.x][n.y] = dist[c.x][c.y] + 1;
            queue.push_back(n);
        }
    }
    return dist;
}

bool AreNeighbours(Vector2Int a, Vector2Int b) {
    const Cells next = Adjacent(a);
    return std::find(next.begin(), next.end(), b) != next.end();
}

void CheckArea(const Grid& grid, Vector2Int start, const std::function<bool(int)>& pass) {
    const Cells area = WaveAlgorithm::GetArea(grid, start, Adjacent, pass);
    // Guards front() below. A failed ASSERT leaves only this helper, not the calling test.
    ASSERT_FALSE(area.empty());
    EXPECT_EQ(area.front(), start);
    const auto in = [&area](Vector2Int c) { return std::find(area.begin(), area.end(), c) != area.end(); };
    const auto dist = Distances(grid, start, pass);
    for (std::size_t i = 0; i < area.size(); ++i) {
        const Vector2Int m = area[i];
        EXPECT_EQ(std::count(area.begin(), area.end(), m), 1) << "duplicate at " << i;
        // The start is exempt, since the search accepts it untested.
        if (i > 0) {
            EXPECT_TRUE(pass(grid[m.x][m.y])) << "member " << i << " fails the test";
            // Discovery order: never closer to the start than the member before it.
            EXPECT_GE(dist[m.x][m.y], dist[area[i - 1].x][area[i - 1].y]) << "member " << i;
        }
        for (const Vector2Int n : Adjacent(m)) {
            if (pass(grid[n.x][n.y])) {
                EXPECT_TRUE(in(n)) << "passing neighbour left out";
            }
        }
    }
    // Exactly the cells a plain search reaches.
    std::size_t reachable = 0;
    for (const auto& column : dist) reachable += std::count_if(column.begin(), column.end(), [](int d) { return d >= 0; });
    // Members are unique, and one out of reach would have distance -1 and fail the order check, so
    // equal counts mean equal sets. The start counts on both sides with its distance 0.
    EXPECT_EQ(area.size(), reachable);
}

// Accepts whichever shortest path the search picks; the tutorial cases pin down the choice between
// equals.
void CheckPath(const Grid& grid, Vector2Int start, Vector2Int end, const std::function<bool(int)>& pass) {
    const Cells path = WaveAlgorithm::GetPath(grid, start, end, Adjacent, pass);
    const int distance = Distances(grid, start, pass)[end.x][end.y];
    if (distance == kUnreachable) {
        EXPECT_TRUE(path.empty());
        return;
    }
    // A path of d steps has d + 1 cells, so a start that is also the end gives distance 0 and one
    // cell.
    ASSERT_EQ(static_cast<int>(path.size()), distance + 1);
    EXPECT_EQ(path.front(), start);
    EXPECT_EQ(path.back(), end);
    // Begins at 1 because each step is paired with the cell before it and the start need not pass.
    for (std::size_t i = 1; i < path.size(); ++i) {
        EXPECT_TRUE(AreNeighbours(path[i - 1], path[i])) << "step " << i;
        EXPECT_TRUE(pass(grid[path[i].x][path[i].y])) << "step " << i << " fails the test";
    }
}

TEST(WaveAlgorithmTest, RandomBoardsKeepTheSearchProperties) {
    for (unsigned seed = 1; seed <= 60; ++seed) {
        // Each seed gets a fresh generator, so a board depends on its seed alone and can be
        // rebuilt without the earlier ones.
        std::mt19937 random(seed);
        // Few distinct values and some empty cells, so areas and paths of every size turn up.
        std::uniform_int_distribution<int> value(0, 3);
        Grid grid{};
        for (auto& column : grid) {
            for (int& cell : column) cell = value(random);
        }
        for (int i = 0; i < 25; ++i) {
            const Vector2Int start = GetLayoutCell(i, 5);
            // For an empty start this is 0 and `same` passes nowhere: the area is the start alone,
            // and only the path to itself exists.
            const int number = grid[start.x][start.y];
            // The game's tests: a brick with the start's number, and (the move mode) an empty cell.
            const std::function<bool(int)> same = [number](int c) { return c > 0 && c == number; };
            const std::function<bool(int)> empty = [](int c) { return c == 0; };
            SCOPED_TRACE(testing::Message() << "seed " << seed << ", start (" << start.x << ", " << start.y << ")");
            CheckArea(grid, start, same);
            CheckArea(grid, start, empty);
            for (int j = 0; j < 25; ++j) {
                CheckPath(grid, start, GetLayoutCell(j, 5), same);
                CheckPath(grid, start, GetLayoutCell(j, 5), empty);
            }
            // Stops at the first failing start, whose seed and position the trace names, instead
            // of repeating the failure for later boards.
            if (HasFailure()) return;
        }
    }
}

}  // namespace
