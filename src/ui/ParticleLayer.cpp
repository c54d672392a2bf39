/*
 * Gathers the particle systems under this object again on each refresh, then gives them all one
 * shared sorting order.
 */
#include "ui/ParticleLayer.h"

#include "engine/render/ParticleSystem.h"
#include "ui/UIManager.h"

namespace UI {

void ParticleLayer::Collect() {
    particleSystems.clear();
    for (engine::ParticleSystem* system : GetNode().GetComponentsInChildren<engine::ParticleSystem>(true))
        particleSystems.push_back(engine::HandleOf(system));
}

void ParticleLayer::RefreshLayer(int targetLayer) {
    Collect();
    // With targetLayer 100 and sibling index 2 the order is 103; the + 1 keeps a first sibling
    // (index 0) above the view as well.
    const int order = targetLayer + GetNode().SiblingIndex() + 1;
    for (const auto& handle : particleSystems) {
        if (engine::ParticleSystem* system = handle.Get()) {
            system->SetSortingLayerName(UIManager::LAYER_FORWARD_UI);
            system->SetSortingOrder(order);
        }
    }
}

}  // namespace UI
