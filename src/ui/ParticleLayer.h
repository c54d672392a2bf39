#pragma once
// A group of particle systems inside a view that draws above the view's own canvas: every particle system
// beneath this object gets sorting layer "ForwardUI" and order view order + this object's sibling index + 1.

#include "engine/core/Handle.h"
#include "ui/BaseAutoLayer.h"

#include <vector>

namespace engine {
class ParticleSystem;
}

namespace UI {

class ParticleLayer : public BaseAutoLayer {
public:
    std::vector<engine::Handle<engine::ParticleSystem>> particleSystems;  // re-collected on every refresh

    void RefreshLayer(int targetLayer) override;

protected:
    void OnValidate() override { Collect(); }

private:
    void Collect();
};

}  // namespace UI
