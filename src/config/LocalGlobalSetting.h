#pragma once
// Application-wide constants, developer switches and shared objects.
//
// Header-only on purpose: the player record (config/) reads the starting items from here, and config/ sits
// below launch/, so nothing config/ needs may move into a .cpp of launch/.

#include "engine/core/Routine.h"

#include <cstdint>
#include <map>
#include <string>

struct LocalGlobalSetting {
    // ---- developer switches: off in the shipped game; the command line or a test may turn them on ----
    static inline bool IS_GAME_DEBUG = false;
    // The puzzle controller taps bricks by itself.
    static inline bool IS_DEBUG_AUTO_RUNTIME = false;

    // Launch count from which entering home may show an interstitial (never, as shipped).
    static constexpr std::int32_t INT_AD_APP_START_CNT = 2147483647;
    static constexpr std::int32_t RATE_APP_START_CNT = 3;
    static constexpr std::int32_t APP_RATE_WEEK_PARAMT = 3;
    static constexpr std::int32_t APP_RATE_UNLOCK_PARAMT = 7;

    // The one wait-until-end-of-frame the game's routines share: `co_await LocalGlobalSetting::Wait1FPS;`.
    static inline const engine::EndOfFrameAwaiter Wait1FPS{};

    // Design resolution, portrait.
    static constexpr int SCENE_WIDTH = 1080;
    static constexpr int SCENE_HEIGHT = 1920;

    // Scenes.
    static constexpr const char* SCENE_LAUNCHER = "GameLauncher";
    static constexpr const char* SCENE_HOME = "Home";
    static constexpr const char* SCENE_MAIN = "Game";
    static constexpr const char* SCENE_LOADING = "Loading";

    // Render layer of the UI, and the dialogs' layer name.
    static constexpr const char* LAYER_FORWARD_UI = "ForwardUI";
    static constexpr const char* DIALOG_UI = "DialogUI";

    // Item counts a new player starts with, by item type: three magnets (ItemType::Magnetic = 0).
    static inline const std::map<std::int32_t, std::int32_t> defalutItems{{0, 3}};

    // The support address; a setting, read by no flow of the game.
    static inline std::string EAMIL_FEEFBACE_DIR = "support@vantle-puzzle.example";
};
