#include "engine/core/Layers.h"

#include "engine/core/Log.h"

#include <array>
#include <string>

namespace engine {
namespace {

constexpr std::array<std::string_view, Layers::kCount> kNames = [] {
    std::array<std::string_view, Layers::kCount> names{};
    names[Layers::Default] = "Default";
    names[Layers::TransparentFX] = "TransparentFX";
    names[Layers::IgnoreRaycast] = "Ignore Raycast";
    names[Layers::Water] = "Water";
    names[Layers::UI] = "UI";
    names[Layers::OutUI] = "OutUI";
    names[Layers::ForwardUI] = "ForwardUI";
    return names;
}();

}  // namespace

int Layers::NameToLayer(std::string_view name) {
    if (name.empty()) return -1;
    for (int layer = 0; layer < kCount; ++layer)
        if (kNames[static_cast<std::size_t>(layer)] == name) return layer;
    return -1;
}

std::string_view Layers::LayerToName(int layer) {
    if (layer < 0 || layer >= kCount) return {};
    return kNames[static_cast<std::size_t>(layer)];
}

std::uint32_t Layers::Mask(std::initializer_list<std::string_view> names) {
    std::uint32_t mask = 0;
    for (std::string_view name : names) {
        const int layer = NameToLayer(name);
        if (layer < 0) {
            Log::Warning("unknown render layer '" + std::string(name) + "'");
            continue;
        }
        mask |= Bit(layer);
    }
    return mask;
}

}  // namespace engine
