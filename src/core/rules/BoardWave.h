#pragma once
// Breadth-first searches ("waves") over a grid, for any cell type with x, y and ==: the connected area of a
// cell and the shortest path between two cells. The grid, the neighbour function and the cell test are all
// passed in, so this knows nothing of bricks, numbers or the engine.
//
//   field      any grid addressed [x, y]: callable as field(x, y), indexable as field[cell], or
//              nested-indexable as field[x][y]
//   adjacent   callable taking a cell and returning an iterable of cells, in the order to try them;
//              trusted to return only cells inside the grid
//   predicate  callable on the cell content; no side effects
//
// Both searches are pure: they allocate their own lists and never change the grid. The board has 25
// cells, so plain list scans are all the membership tests need.

#include <algorithm>
#include <concepts>
#include <cstddef>
#include <deque>
#include <memory>
#include <utility>
#include <vector>

namespace core_detail {

// The content of `cell` in `field`, whichever way the grid is addressed.
template <class Field, class Cell>
decltype(auto) CellAt(const Field& field, Cell cell) {
    if constexpr (std::invocable<const Field&, int, int>) {
        return field(cell.x, cell.y);
    } else if constexpr (requires { field[cell]; }) {
        return field[cell];
    } else {
        static_assert(requires { field[std::size_t{}][std::size_t{}]; },
                      "WaveAlgorithm needs a grid callable as field(x, y) or indexable as field[cell] or field[x][y]");
        return field[static_cast<std::size_t>(cell.x)][static_cast<std::size_t>(cell.y)];
    }
}

}  // namespace core_detail

template <class Cell>
class BasicWaveAlgorithm {
public:
    // One step of a path search: the cell and the node it was reached from (null for the start).
    // Nodes live only during one GetPath call.
    struct PathNode {
        Cell coords;
        const PathNode* previous = nullptr;
    };

    // The connected area of `start`: start itself first (never tested), then every cell reachable from it
    // through neighbours whose content passes `predicate`, in discovery order (by distance, then by the
    // order the discoverers were dequeued, then by neighbour order).
    template <class Field, class Adjacent, class Predicate>
    static std::vector<Cell> GetArea(const Field& field, Cell start, Adjacent&& adjacent, Predicate&& predicate) {
        std::vector<Cell> result{start};
        std::deque<Cell> queue{start};
        while (!queue.empty()) {
            const Cell current = queue.front();
            queue.pop_front();
            for (const Cell next : adjacent(current)) {
                if (std::find(result.begin(), result.end(), next) != result.end()) continue;
                // A failing cell is not remembered: it may be tested again from another cell.
                if (predicate(core_detail::CellAt(field, next))) {
                    queue.push_back(next);
                    result.push_back(next);
                }
            }
        }
        return result;
    }

    // A shortest path from `start` to `end` through cells whose content passes `predicate`, both ends
    // included; empty when `end` cannot be reached. `start` is never tested, so a path to itself is
    // [start]. Among equally short paths the first found wins: each cell keeps the first node that
    // reached it, so earlier-dequeued cells and earlier neighbours are preferred.
    template <class Field, class Adjacent, class Predicate>
    static std::vector<Cell> GetPath(const Field& field, Cell start, Cell end, Adjacent&& adjacent,
                                     Predicate&& predicate) {
        // Every node created, in creation order; unique_ptr keeps each node's address fixed for `previous`.
        std::vector<std::unique_ptr<PathNode>> visited;
        visited.push_back(std::make_unique<PathNode>(PathNode{start, nullptr}));
        std::deque<const PathNode*> queue{visited.back().get()};

        const PathNode* found = nullptr;
        while (!queue.empty()) {
            const PathNode* current = queue.front();
            queue.pop_front();
            if (current->coords == end) {
                found = current;
                break;
            }
            for (const Cell next : adjacent(current->coords)) {
                const bool seen = std::any_of(visited.begin(), visited.end(),
                                              [next](const auto& node) { return node->coords == next; });
                if (seen) continue;
                if (!predicate(core_detail::CellAt(field, next))) continue;
                visited.push_back(std::make_unique<PathNode>(PathNode{next, current}));
                queue.push_back(visited.back().get());
            }
        }

        std::vector<Cell> path;
        for (const PathNode* node = found; node; node = node->previous) path.push_back(node->coords);
        std::reverse(path.begin(), path.end());
        return path;
    }
};
