#pragma once
// Render layers: 32 numbered layers, some with names. A camera draws the layers of its mask. Layer 0 is
// "Default"; the program names the others it uses at start-up (SetName), before templates that name them are
// built. The names are for the process: several engines in one process share them.

#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace engine {

class Layers {
public:
    static constexpr int kCount = 32;
    static constexpr int Default = 0;

    // Names `layer`. Naming a layer again with its own name does nothing; a name taken by another layer, a
    // second name for a named layer, an empty name or a layer out of range are refused (false, warning).
    static bool SetName(int layer, std::string_view name);
    // The layer of a name ("Default", or one named by SetName), or -1 for an unknown name.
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
