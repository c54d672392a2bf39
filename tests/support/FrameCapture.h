#pragma once
// The picture of one drawn frame of a headless engine: written to a PNG for people to look at, and kept for
// pixel checks (is the card drawn, is a text inked, does the backdrop darken the screen). Header-only: every
// program that draws links the engine already.

#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/render/Screenshot.h"
#include "engine/ui/Layout.h"

#include <SDL.h>

#include <cstdint>
#include <filesystem>
#include <functional>

namespace testsupport {

struct Rgb {
    int r = 0, g = 0, b = 0;
    int Brightness() const { return (r + g + b) / 3; }
};

class FrameCapture {
public:
    FrameCapture() = default;
    ~FrameCapture() { Forget(); }
    FrameCapture(const FrameCapture&) = delete;
    FrameCapture& operator=(const FrameCapture&) = delete;

    // Draws the next frame (`step` runs it) and writes it to `path`; false when the picture was not written.
    bool Take(engine::Engine& engine, const std::filesystem::path& path, const std::function<void()>& step) {
        bool saved = false;
        const auto hook = engine.AddRenderHook([&](SDL_Renderer* renderer) {
            if (saved) return;
            saved = engine::SaveScreenshot(renderer, path);
            if (SDL_Surface* pixels = engine::ReadRendererPixels(renderer)) {
                Forget();
                frame_ = pixels;
            }
        });
        step();
        engine.RemoveFrameHook(hook);
        return saved;
    }

    // A pixel of the last picture, in design pixels with the origin top-left.
    Rgb At(int x, int y) const {
        const auto* row = static_cast<const std::uint8_t*>(frame_->pixels) + y * frame_->pitch;
        const std::uint32_t p = reinterpret_cast<const std::uint32_t*>(row)[x];
        return {int((p >> 16) & 0xFF), int((p >> 8) & 0xFF), int(p & 0xFF)};
    }
    int Brightness(int x, int y) const { return At(x, y).Brightness(); }

    // Pixels (every second one each way) inside the node's screen rectangle darker than `threshold` (the ink of
    // texts) or, with `light`, brighter than it.
    int CountIn(const engine::Node& node, int threshold, bool light) const {
        const engine::Rect box = engine::RectLayout::ScreenRectTopLeft(node);
        int count = 0;
        for (int y = int(box.y); y < int(box.y + box.height); y += 2)
            for (int x = int(box.x); x < int(box.x + box.width); x += 2)
                if (x >= 0 && y >= 0 && x < frame_->w && y < frame_->h &&
                    (light ? Brightness(x, y) > threshold : Brightness(x, y) < threshold))
                    ++count;
        return count;
    }

private:
    void Forget() {
        if (frame_) SDL_FreeSurface(frame_);
        frame_ = nullptr;
    }
    SDL_Surface* frame_ = nullptr;
};

}  // namespace testsupport
