#include "media/EffectManager.h"

#include "engine/core/Log.h"

#include <string>

void EffectManager::PlayEffect(engine::Vector3 pos, int colorIndex) {
    const int size = static_cast<int>(m_EffectColor.size());
    const int slot = ((colorIndex % size) + size) % size;
    effects_.push_back({pos, colorIndex, m_EffectColor[static_cast<std::size_t>(slot)]});
    engine::Log::Info("EffectManager PlayEffect " + std::to_string(colorIndex) + " " +
                      std::string(m_EffectColor[static_cast<std::size_t>(slot)]));
}

void EffectManager::PlayFireworksDisplay() {
    ++fireworks_;
    engine::Log::Info("EffectManager PlayFireworksDisplay");
}
