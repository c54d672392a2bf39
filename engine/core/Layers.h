#pragma once
// Render layers: 32 numbered layers, some with names. A camera draws the layers of its mask.

#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace engine {

class Layers {
public:
    static constexpr int kCount = 32;
    static constexpr int Default = 0;
    static constexpr int TransparentFX = 1;
    static constexpr int IgnoreRaycast = 2;
    static constexpr int Water = 4;
    static constexpr int UI = 5;
    static constexpr int OutUI = 8;
    static constexpr int ForwardUI = 9;

    // The layer of a name ("Default", "UI", "OutUI", "ForwardUI", ...), or -1 for an unknown name.
    static int NameToLayer(std::string_view name);
    // The name of a layer, or "" for an unnamed or out-of-range layer.
    static std::string_view LayerToName(int layer);
    // One bit per named layer; unknown names are logged and left out.
    static std::uint32_t Mask(std::initializer_list<std::string_view> names);
    static constexpr std::uint32_t Bit(int layer) {
        return layer >= 0 && layer < kCount ? (std::uint32_t{1} << layer) : 0u;
    }
};

}  // namespace engine
