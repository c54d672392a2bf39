#pragma once
// Shared by the UI tests: a headless host with a canvas ready to draw on, and pixel reading.

#include "engine/core/Engine.h"
#include "engine/core/Host.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "TestLayers.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace uitest {

// The design the UI tests draw on (a tall portrait canvas, so that pixel positions read as in the tables).
inline constexpr engine::Vector2Int kDesign{1080, 1920};

struct Rgba {
    int r = 0, g = 0, b = 0, a = 0;
    friend bool operator==(Rgba, Rgba) = default;
};

inline std::ostream& operator<<(std::ostream& out, Rgba c) {
    return out << "rgba(" << c.r << "," << c.g << "," << c.b << "," << c.a << ")";
}

// A headless host (design canvas kDesign, black letterbox) that is open, with the test layers named.
class HeadlessUi {
public:
    // `partialRedraw`: frames draw again only what changed (HostOptions::partialRedraw).
    explicit HeadlessUi(bool partialRedraw = false) : host_(Options(partialRedraw)) {
        testlayers::NameTestLayers();
        open_ = host_.Open();
    }
    bool IsOpen() const { return open_; }
    engine::Host& GetHost() { return host_; }
    engine::Engine& GetEngine() { return host_.GetEngine(); }

    // A root canvas (overlay unless given a camera) with a scaler of the reference kDesign and a raycaster.
    engine::Node* MakeCanvas(const std::string& name, int sortingOrder = 0, engine::Node* parent = nullptr) {
        engine::Node* node = GetEngine().CreateNode(name, parent);
        auto* canvas = node->AddComponent<engine::Canvas>();
        canvas->SetSortingOrder(sortingOrder);
        node->AddComponent<engine::CanvasScaler>()->SetReferenceResolution(
            {static_cast<float>(kDesign.x), static_cast<float>(kDesign.y)});
        node->AddComponent<engine::GraphicRaycaster>();
        return node;
    }

    // A plain-colour image child placed by its lower-left corner and size in design units (canvas space, y up).
    engine::Image* MakeBox(engine::Node* parent, const std::string& name, engine::Rect rect, engine::Color color) {
        engine::Node* node = parent->CreateChild(name);
        engine::RectTransform& t = node->Transform();
        t.anchorMin = t.anchorMax = {0.0f, 0.0f};
        t.pivot = {0.0f, 0.0f};
        t.anchoredPosition = {rect.x, rect.y};
        t.sizeDelta = {rect.width, rect.height};
        auto* image = node->AddComponent<engine::Image>();
        image->SetColor(color);
        return image;
    }

    // The drawn pixel at a design point with the origin top-left (after a frame).
    Rgba PixelTopLeft(int x, int y) const {
        SDL_Surface* surface = host_.Canvas();
        if (!surface || x < 0 || y < 0 || x >= surface->w || y >= surface->h) return {};
        const auto* row = static_cast<const std::uint8_t*>(surface->pixels) + y * surface->pitch;
        const std::uint32_t p = reinterpret_cast<const std::uint32_t*>(row)[x];
        return {static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF), static_cast<int>(p & 0xFF),
                static_cast<int>(p >> 24)};
    }
    // The same with the origin lower-left (canvas space at the reference resolution).
    Rgba PixelBottomLeft(int x, int y) const { return PixelTopLeft(x, kDesign.y - 1 - y); }

    // Pixels in a top-left box whose colour differs from `background`.
    int CountDifferent(int x0, int y0, int width, int height, Rgba background) const {
        int count = 0;
        for (int y = y0; y < y0 + height; ++y)
            for (int x = x0; x < x0 + width; ++x)
                if (!(PixelTopLeft(x, y) == background)) ++count;
        return count;
    }

private:
    static engine::HostOptions Options(bool partialRedraw) {
        engine::HostOptions options;
        options.partialRedraw = partialRedraw;
        options.headless = true;
        options.seed = 1;
        options.designSize = kDesign;
        return options;
    }
    engine::Host host_;
    bool open_ = false;
};

inline constexpr Rgba kBlack{0, 0, 0, 255};
inline constexpr Rgba kRed{255, 0, 0, 255};
inline constexpr Rgba kGreen{0, 255, 0, 255};
inline constexpr Rgba kBlue{0, 0, 255, 255};

}  // namespace uitest
