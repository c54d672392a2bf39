/*
 * Turns the bytes of a resource into a sprite named by the part of its path after the last slash,
 * and returns null when there are no bytes or they cannot be decoded.
 */
#include "engine/render/SpriteResource.h"

namespace engine {

std::shared_ptr<const Sprite> ResourceKind<Sprite>::Decode(std::shared_ptr<const Bytes> bytes, const std::string& path) {
    if (!bytes) return nullptr;
    const std::size_t slash = path.find_last_of('/');
    auto sprite = LoadSpriteFromMemory(bytes->data(), bytes->size(), slash == std::string::npos ? path : path.substr(slash + 1));
    if (!sprite) return nullptr;
    sprite->resourcePath = path;
    return sprite;
}

}  // namespace engine
