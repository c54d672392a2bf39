#pragma once
// EffectManager: the merge burst and the fireworks, as the rest of the game calls them. For now it keeps and
// logs every request and shows nothing (the particle effects come with the effects work, which replaces this
// implementation, not the call sites). The colour table is the game's own. Main thread only.

#include "engine/core/Math.h"
#include "util/SceneSingleton.h"

#include <array>
#include <string_view>
#include <vector>

class EffectManager : public SceneSingleton<EffectManager> {
public:
    // Burst colours by colour index (a brick's number - 1); indexes wrap around the table.
    static constexpr std::array<std::string_view, 11> m_EffectColor{
        "#FFD522FF", "#FF5181FF", "#14AAFFFF", "#00DD68FF", "#FF6840FF", "#AD4CFFFF",
        "#FF7F03FF", "#00E3B0FF", "#FE3B44FF", "#FF69E6FF", "#98E837FF",
    };

    struct EffectRequest {
        engine::Vector3 pos;
        int colorIndex;          // as asked
        std::string_view color;  // the table entry it selects
    };

    // A burst of particles at `pos` (a world position) in the colour of `colorIndex` modulo 11.
    void PlayEffect(engine::Vector3 pos, int colorIndex);
    // The fireworks, for 2 s.
    void PlayFireworksDisplay();

    // The bursts asked for so far, oldest first; and how many fireworks.
    const std::vector<EffectRequest>& Effects() const { return effects_; }
    int FireworksCount() const { return fireworks_; }

private:
    std::vector<EffectRequest> effects_;
    int fireworks_ = 0;
};
