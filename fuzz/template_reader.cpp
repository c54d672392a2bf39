// Fuzz target: any bytes as a screen template (res/View/*.json, res/Scene/*.json), read the way the game reads
// one: parsed, then built into nodes with every component type the game's templates name, and the built tree
// written back as template JSON. The root is built inactive, so the views' own start-up code (which needs the
// whole game running) does not run; their properties and references are read as usual.
#include "FuzzSupport.h"

#include "core/CoreComponents.h"
#include "game/GameScreenComponents.h"
#include "game/HomeScreenComponents.h"
#include "lang/LocalizedText.h"
#include "launch/LaunchComponents.h"
#include "media/MediaComponents.h"
#include "movemerge/GameController.h"
#include "ui/UIComponents.h"

#include "engine/core/Engine.h"
#include "engine/template/Instantiate.h"
#include "engine/template/Template.h"

#include <nlohmann/json.hpp>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static engine::Engine* const engine = [] {
        fuzzsupport::QuietLog();
        RegisterMediaComponents();
        UI::RegisterUIComponents();
        RegisterLocalizedTextComponents();
        RegisterCoreComponents();
        RegisterLaunchComponents();
        RegisterGameScreenComponents();
        RegisterHomeScreenComponents();
        movemerge::RegisterMoveMergeComponents();
        return new engine::Engine();  // lives for the whole run
    }();
    nlohmann::json root = nlohmann::json::parse(fuzzsupport::Text(data, size), nullptr, false);
    if (root.is_discarded()) return 0;
    if (root.is_object()) root["active"] = false;
    const engine::Template templ("View/Fuzz", std::move(root));
    (void)templ.Name();
    if (engine::Node* built = engine::Instantiate(templ)) {
        (void)engine::SerializeNode(*built);
        engine->Destroy(built);
    }
    engine->Step(0.0f);  // the frame's destruction phase frees the tree
    return 0;
}
