#pragma once
// Sprites as resources: "Textures/brick_7" → res/Textures/brick_7.png, decoded by the renderer's picture loader
// (engine/render/Sprite.h) into one sprite covering the whole picture, named after the path's last part
// ("brick_7"). Loads answer std::shared_ptr<const Sprite>, shared by every caller for the run.
//
// In templates a sprite property is its resource path ("sprite": "Textures/brick_7"); a missing picture is warned
// about and leaves the sprite empty. Include this header where a component declares a sprite property.

#include "engine/render/Sprite.h"
#include "engine/resources/ResourceKind.h"
#include "engine/template/TemplateValue.h"

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

template <>
struct ResourceKind<Sprite> {
    static constexpr std::string_view kName = "sprite";
    static constexpr std::array<std::string_view, 2> kExtensions{".png", ".jpg"};
    static std::shared_ptr<const Sprite> Decode(std::shared_ptr<const Bytes> bytes, const std::string& path);
};

template <>
struct TemplateValue<std::shared_ptr<const Sprite>> {
    static bool Read(const nlohmann::json& in, std::shared_ptr<const Sprite>& out, TemplateReader& reader);
    // Copies of node trees take the same sprite; files get its resource path (null for a sprite made by code).
    static nlohmann::json Write(const std::shared_ptr<const Sprite>& value, TemplateWriter& writer);
};

// The resource path a loaded sprite came from ("" for sprites made by code).
std::string SpriteResourcePath(const Sprite& sprite);

// Decodes the pictures at these sprite paths on a thread of its own, so that they are ready when first drawn
// (the launch art, while the window opens); the sprite of such a path takes its pixels from there. Missing
// pictures are skipped; one that cannot be decoded there is decoded again, with its error, when drawn.
void PrefetchPictures(const std::vector<std::string>& paths);
// The sprite paths (values of "sprite" properties) the template at `path` names, each once; none when
// there is no such template or it does not parse.
std::vector<std::string> TemplateSpritePaths(std::string_view path);

}  // namespace engine
