/*
 * Keeps one fixed table of layer names for the process and answers lookups in both directions. The
 * methods reach the table through Names(), and after its creation only SetName writes to it,
 * filling an empty slot once. Mask turns names into layer numbers with NameToLayer and joins their
 * bits, so names have to be set before a mask is built from them.
 */
#include "engine/core/Layers.h"

#include "engine/core/Log.h"

#include <array>
#include <string>

namespace engine {
namespace {

// Strings that never move once set, so LayerToName's views stay good.
std::array<std::string, Layers::kCount>& Names() {
    static std::array<std::string, Layers::kCount> names = [] {
        std::array<std::string, Layers::kCount> made{};
        made[Layers::Default] = "Default";
        return made;
    }();
    return names;
}

}  // namespace

bool Layers::SetName(int layer, std::string_view name) {
    if (layer < 0 || layer >= kCount || name.empty()) {
        Log::Warning("render layer " + std::to_string(layer) + " cannot be named '" + std::string(name) + "'");
        return false;
    }
    std::string& slot = Names()[static_cast<std::size_t>(layer)];
    // Has to come before the taken check: NameToLayer would find this same layer, and repeating
    // SetName(0, "Default") would be refused.
    if (slot == name) return true;
    const int taken = NameToLayer(name);
    if (!slot.empty() || taken >= 0) {
        Log::Warning("render layer " + std::to_string(layer) + " cannot be named '" + std::string(name) +
                     "': " + (taken >= 0 ? "layer " + std::to_string(taken) + " has that name"
                                         : "it is named '" + slot + "'"));
        return false;
    }
    slot = std::string(name);
    return true;
}

int Layers::NameToLayer(std::string_view name) {
    if (name.empty()) return -1;
    const auto& names = Names();
    for (int layer = 0; layer < kCount; ++layer)
        if (names[static_cast<std::size_t>(layer)] == name) return layer;
    return -1;
}

std::string_view Layers::LayerToName(int layer) {
    if (layer < 0 || layer >= kCount) return {};
    return Names()[static_cast<std::size_t>(layer)];
}

std::uint32_t Layers::Mask(std::initializer_list<std::string_view> names) {
    std::uint32_t mask = 0;
    for (std::string_view name : names) {
        const int layer = NameToLayer(name);
        if (layer < 0) {
            Log::Warning("unknown render layer '" + std::string(name) + "'");
            continue;
        }
        // With "Default" on 0 and another name on 3, the mask is 1 | 8 = 9.
        mask |= Bit(layer);
    }
    return mask;
}

}  // namespace engine
