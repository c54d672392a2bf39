/*
 * Makes the mode's components known to the template registry by name, with the fields a template
 * may set. Registration runs inside the initialiser of a static local, so the first call does the
 * work and later calls return without repeating it.
 */
#include "movemerge/GameController.h"
#include "movemerge/MoveMergeScreen.h"

#include "core/CoreComponents.h"

#include "engine/template/ComponentRegistry.h"

namespace movemerge {

void RegisterMoveMergeComponents() {
    static const bool registered = [] {
        // Runs before the registration below that names BaseGameController as its base.
        RegisterCoreComponents();
        // The strings are the names templates refer to, so renaming a member in code leaves them
        // valid, while changing a string does not.
        engine::RegisterComponent<GameController>("GameController")
            .Base<BaseGameController>()
            .Field("bricksToMerge", &GameController::bricksToMerge)
            .Field("nextBricksCount", &GameController::nextBricksCount)
            .Field("emptyBrickTemplate", &GameController::emptyBrickTemplate)
            .Field("nextBricksParent", &GameController::nextBricksParent)
            .Field("clickSfx", &GameController::clickSfx)
            .Field("landingSfx", &GameController::landingSfx)
            .Field("mergingSfx", &GameController::mergingSfx);
        engine::RegisterComponent<ScoreCounter>("ScoreCounter")
            .Field("controller", &ScoreCounter::controller)
            .Field("text", &ScoreCounter::text);
        // Adds no fields of its own and names ScoreCounter, registered just above, as its base.
        engine::RegisterComponent<TopScoreCounter>("TopScoreCounter").Base<ScoreCounter>();
        engine::RegisterComponent<NoPathWarning>("NoPathWarning").Field("controller", &NoPathWarning::controller);
        engine::RegisterComponent<GameOverPanel>("GameOverPanel")
            .Field("controller", &GameOverPanel::controller)
            .Field("panel", &GameOverPanel::panel)
            .Field("scoreTxt", &GameOverPanel::scoreTxt);
        engine::RegisterComponent<RestartButton>("RestartButton");
        engine::RegisterComponent<MoveMergeHomeButton>("MoveMergeHomeButton");
        engine::RegisterComponent<MoveMergeEntryButton>("MoveMergeEntryButton");
        return true;
    }();
    (void)registered;
}

}  // namespace movemerge
