#pragma once
// Sprites as resources: Resources::Load<Sprite>("art/brick_3") decodes "art/brick_3.png" into a sprite named
// after the file, remembering its resource path (templates write sprites by that path). Include this header
// wherever sprites are loaded through Resources.

#include "engine/render/Sprite.h"
#include "engine/resources/ResourceKind.h"

#include <array>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

template <>
struct ResourceKind<Sprite> {
    static constexpr std::string_view kName = "sprite";
    static constexpr std::array<std::string_view, 1> kExtensions{".png"};
    // nullptr (with an error log) when the bytes are not a picture.
    static std::shared_ptr<const Sprite> Decode(std::shared_ptr<const Bytes> bytes, const std::string& path);
};

}  // namespace engine
