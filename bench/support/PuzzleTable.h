#pragma once
// The table the puzzle benchmarks play on: a headless host with a fresh player record in a folder of its own, the
// game's test scene (Scene/PuzzleTest) and its controller. With a surface size the engine draws in software into a
// surface of that size, as the window does, with the game's page colour under the UI.
// The resource folder is $VANTLE_RES_DIR, else "res" beside the build folder of the benchmark.
#include "support/BareSdl.h"
#include "support/PuzzleSteps.h"

#include "config/GameData.h"
#include "config/LocalGlobalSetting.h"
#include "config/SaveFileStore.h"
#include "config/SystemPrefs.h"
#include "core/GameController_Vantle.h"
#include "util/GameDesign.h"
#include "util/Loom.h"
#include "util/Singleton.h"

#include "engine/core/Host.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/render/UiRenderer.h"
#include "engine/resources/Resources.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/UiSystem.h"

#include <SDL.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>
#include <unistd.h>

namespace benchsupport {

inline std::filesystem::path ResourceFolder() {
    if (const char* env = std::getenv("VANTLE_RES_DIR"); env && *env) return env;
    std::error_code error;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path("res") : exe.parent_path().parent_path() / "res";
}

struct TableOptions {
    std::uint64_t seed = 7;
    bool render = true;
    bool autoPlay = false;
    std::optional<engine::Vector2Int> surfaceSize;  // draw in software into a surface of this size
};

class PuzzleTable {
public:
    explicit PuzzleTable(const TableOptions& table) {
        engine::Log::SetEchoToStderr(false);
        ResetAllSingletonsForTests();
        Loom::ResetForTests();
        LocalGlobalSetting::IS_DEBUG_AUTO_RUNTIME = table.autoPlay;
        char pattern[] = "/tmp/vantle-bench-XXXXXX";
        if (const char* made = mkdtemp(pattern)) dir_ = made;
        engine::Resources::SetRoot(ResourceFolder());
        if (table.surfaceSize) {
            target_ = std::make_unique<SoftwareTarget>(table.surfaceSize->x, table.surfaceSize->y);
            if (!target_->Ready()) return;
        }
        engine::HostOptions options;
        options.headless = true;
        options.seed = table.seed;
        options.designSize = kGameDesignSize;
        options.dataDir = dir_;
        options.render = table.render;
        host_ = std::make_unique<engine::Host>(options);
        if (!host_->Open()) return;
        engine::Engine& engine = host_->GetEngine();
        if (target_) DrawIntoSurface(engine, *table.surfaceSize);
        SystemPrefs::Instance().Reload();
        SaveFileStore::Instance().Init();
        GameData::Instance().Init();
        GameData::SetHasFinishTutorial(true);
        if (!engine::SceneManager::Of(engine).LoadScene("PuzzleTest")) return;
        host_->Step();
        controller_ = engine.FindComponent<GameController_Vantle>();
    }
    ~PuzzleTable() {
        if (host_ && target_) host_->GetEngine().DetachHost();
        host_.reset();
        target_.reset();
        LocalGlobalSetting::IS_DEBUG_AUTO_RUNTIME = false;
        ResetAllSingletonsForTests();
        Loom::ResetForTests();
        engine::Paths::SetOverride({});
        std::error_code error;
        if (!dir_.empty()) std::filesystem::remove_all(dir_, error);
    }
    PuzzleTable(const PuzzleTable&) = delete;
    PuzzleTable& operator=(const PuzzleTable&) = delete;

    bool Ready() const { return controller_ != nullptr; }
    engine::Host& Host() { return *host_; }
    GameController_Vantle& Controller() { return *controller_; }
    // The surface the engine draws into and its renderer (null without a surface size).
    SDL_Surface* Surface() const { return target_ ? target_->surface : nullptr; }
    SDL_Renderer* Renderer() const { return target_ ? target_->renderer : nullptr; }

    // Frames until nothing moves; answers how many.
    int Settle(int maxFrames = 6000) { return SettleFrames(*host_, maxFrames); }

    void Tap(engine::Vector2Int cell) { TapCell(*host_, *controller_, cell); }

private:
    static constexpr SDL_Color kLetterbox{0, 0, 0, 255};
    static constexpr SDL_Color kPage{250, 236, 210, 255};  // the game's page colour (app/main.cpp)

    static void DrawPage(SDL_Renderer* renderer) {
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer, kPage.r, kPage.g, kPage.b, kPage.a);
        const SDL_Rect page{0, 0, kGameDesignSize.x, kGameDesignSize.y};
        SDL_RenderFillRect(renderer, &page);
    }

    // The frame starts as the game's does: the host clears, the page colour goes under the UI.
    void DrawIntoSurface(engine::Engine& engine, engine::Vector2Int size) {
        engine.DetachHost();
        engine::HostLink link;
        SDL_Renderer* renderer = target_->renderer;
        link.renderer = renderer;
        link.screenSize = size;
        link.beginRender = [renderer] {
            SDL_SetRenderDrawColor(renderer, kLetterbox.r, kLetterbox.g, kLetterbox.b, kLetterbox.a);
            SDL_RenderClear(renderer);
        };
        link.endRender = [renderer] { SDL_RenderPresent(renderer); };
        engine.AttachHost(std::move(link));
        engine::UiSystem::Of(engine).Renderer().SetBackdrop(DrawPage);
    }

    std::filesystem::path dir_;
    std::unique_ptr<SoftwareTarget> target_;
    std::unique_ptr<engine::Host> host_;
    GameController_Vantle* controller_ = nullptr;
};

}  // namespace benchsupport
