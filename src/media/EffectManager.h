#pragma once
// EffectManager: the merge burst and the fireworks. One burst object (m_Effect, whose first child carries the
// particle system) is reused: a new burst moves it, recolours it and restarts its 1 s display, cancelling the
// previous one's end. Every burst asked for is also kept (Effects()) for diagnostics. Main thread only.

#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "util/SceneSingleton.h"

#include <array>
#include <memory>
#include <string_view>
#include <vector>

namespace engine {
class Node;
}
class Timer;

class EffectManager : public SceneSingleton<EffectManager> {
public:
    // Burst colours by colour index (a brick's number - 1); indexes wrap around the table.
    static constexpr std::array<std::string_view, 11> m_EffectColor{
        "#FFD522FF", "#FF5181FF", "#14AAFFFF", "#00DD68FF", "#FF6840FF", "#AD4CFFFF",
        "#FF7F03FF", "#00E3B0FF", "#FE3B44FF", "#FF69E6FF", "#98E837FF",
    };
    static constexpr float kEffectSeconds = 1.0f;
    static constexpr float kFireworksSeconds = 2.0f;

    engine::Handle<engine::Node> m_EffectRoot;  // the parent of bursts
    engine::Handle<engine::Node> m_Effect;      // the one burst object
    engine::Handle<engine::Node> m_FireEffect;  // the fireworks object

    struct EffectRequest {
        engine::Vector3 pos;
        int colorIndex;          // as asked
        std::string_view color;  // the table entry it selects
    };

    // The table entry for `colorIndex` (modulo 11; negative indexes wrap too).
    static std::string_view ColorFor(int colorIndex);
    // A burst of particles at `pos` (a world position) in the colour of `colorIndex`; nothing without a particle
    // system on m_Effect's first child.
    void PlayEffect(engine::Vector3 pos, int colorIndex);
    // Shows the fireworks object for 2 s.
    void PlayFireworksDisplay();

    // The bursts asked for so far, oldest first; and how many fireworks.
    const std::vector<EffectRequest>& Effects() const { return effects_; }
    int FireworksCount() const { return fireworks_; }

private:
    std::vector<EffectRequest> effects_;
    int fireworks_ = 0;
    std::shared_ptr<Timer> effectTimer_;
    std::shared_ptr<Timer> fireTimer_;
};
