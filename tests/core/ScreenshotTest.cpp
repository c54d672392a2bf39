// The test table drawn headless mid-selection: the picture is written beside the test program
// ("puzzle-selection.png") for a person to look at, and checked for what must be visible.
#include "PuzzleTable.h"

#include "core/BoardGeometry.h"

#include "engine/core/Host.h"
#include "engine/render/Screenshot.h"
#include "engine/ui/Layout.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>

namespace {

using puzzletest::PuzzleTable;

struct Pixel {
    int r, g, b;
};

Pixel At(SDL_Surface* surface, engine::Vector2 screenPoint) {
    // Screen points are lower-left based; the surface is top-left based.
    const int x = static_cast<int>(screenPoint.x);
    const int y = surface->h - 1 - static_cast<int>(screenPoint.y);
    const auto* row = static_cast<const std::uint8_t*>(surface->pixels) + y * surface->pitch;
    const std::uint32_t p = reinterpret_cast<const std::uint32_t*>(row)[x];
    return {static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF), static_cast<int>(p & 0xFF)};
}

TEST(ScreenshotTest, SelectedGroupIsDrawnRaisedAndOutlined) {
    puzzletest::TableOptions options;
    options.render = true;
    PuzzleTable table(options);
    ASSERT_TRUE(table.IsOpen());
    table.StartGame();
    table.Arrange(TUTORIAL_BOARD);
    ASSERT_TRUE(table.Tap({1, 2}));
    table.Step();
    SDL_Surface* canvas = table.GetHost().Canvas();
    ASSERT_NE(canvas, nullptr);
    const std::filesystem::path file = std::filesystem::current_path() / "puzzle-selection.png";
    ASSERT_TRUE(engine::SaveSurfacePng(canvas, file));
    RecordProperty("screenshot", file.string());

    // The selected 1 at (1, 2) and the unselected 1 at (4, 2) differ: the selected one stands raised in a glow
    // that lights the cell's margin above it, and its face is not paler.
    const auto centre = [&table](engine::Vector2Int cell) {
        return engine::RectLayout::WorldPosition(table.Controller().Get(cell)->GetNode());
    };
    const auto brightness = [](Pixel p) { return p.r + p.g + p.b; };
    const engine::Vector2 margin{-70, 90};  // above the tile, inside its cell
    const engine::Vector2 face{-70, 0};     // beside the digit, on the face of the tile
    EXPECT_GT(brightness(At(canvas, centre({1, 2}) + margin)), brightness(At(canvas, centre({4, 2}) + margin)) + 40);
    EXPECT_LE(brightness(At(canvas, centre({1, 2}) + face)), brightness(At(canvas, centre({4, 2}) + face)) + 10);
    // The outline's left side runs just outside the group's left edge at (0, 2); none at the inner edge.
    const Pixel outer = At(canvas, centre({0, 2}) + engine::Vector2{-99, 0});
    const Pixel unselectedEdge = At(canvas, centre({4, 2}) + engine::Vector2{-99, 0});
    EXPECT_NE(brightness(outer), brightness(unselectedEdge));
}

}  // namespace
