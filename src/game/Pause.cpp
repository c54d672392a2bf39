/*
 * Counts enabled holders in one list shared by all instances and drives the engine's time scale
 * from it. Enabling any holder stops the clock; disabling one restarts it only when the list is
 * empty.
 */
#include "game/Pause.h"

#include "engine/core/Engine.h"
#include "engine/core/Handle.h"

#include <algorithm>
#include <vector>

namespace {

// Handles, so a Pause gone with an earlier engine (tests build several) reads empty and is dropped.
std::vector<engine::Handle<Pause>>& Holding() {
    static std::vector<engine::Handle<Pause>> holding;
    return holding;
}

void Prune() {
    auto& holding = Holding();
    holding.erase(std::remove_if(holding.begin(), holding.end(),
                                 [](const engine::Handle<Pause>& pause) { return !pause.Get(); }),
                  holding.end());
}

}  // namespace

int Pause::ActiveCount() {
    Prune();
    return static_cast<int>(Holding().size());
}

void Pause::OnEnable() {
    Prune();
    Holding().push_back(engine::HandleOf(this));
    GetEngine().SetTimeScale(0.0f);
}

void Pause::OnDisable() {
    auto& holding = Holding();
    const engine::Handle<Pause> self = engine::HandleOf(this);
    holding.erase(std::remove(holding.begin(), holding.end(), self), holding.end());
    Prune();
    // With two holders, the first to go leaves one entry and the scale stays 0; the second sets it
    // to 1, not to any earlier value.
    if (holding.empty()) GetEngine().SetTimeScale(1.0f);
}
