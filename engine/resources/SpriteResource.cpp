#include "engine/resources/SpriteResource.h"

#include "engine/core/Log.h"
#include "engine/resources/Resources.h"

#include <SDL.h>
#include <SDL_image.h>

#include <unordered_map>

namespace engine {

namespace {

// Where each loaded sprite came from, so copies of node trees can write sprites back as paths.
std::unordered_map<const Sprite*, std::string>& SpritePaths() {
    static std::unordered_map<const Sprite*, std::string> paths;
    return paths;
}

}  // namespace

std::shared_ptr<const Sprite> ResourceKind<Sprite>::Decode(std::shared_ptr<const Bytes> bytes, const std::string& path) {
    const auto slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const auto decode = [bytes] {
        SDL_RWops* stream = SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size()));
        return stream ? IMG_Load_RW(stream, 1) : nullptr;
    };
    // The file's bytes are a fraction of the pixels: kept, so the pixels are decoded only when the renderer makes
    // its copy (a view's hidden pictures cost nothing until shown) and can go again once it has.
    std::shared_ptr<Sprite> loaded;
    int width = 0, height = 0;
    if (PngSize(bytes->data(), bytes->size(), width, height)) {
        loaded = Sprite::FromTexture(std::make_shared<Texture>(width, height, decode, name));
    } else {
        loaded = LoadSpriteFromMemory(bytes->data(), bytes->size(), name);
        if (!loaded) return nullptr;  // the loader logged why
        loaded->texture->SetReload(decode);
    }
    // The sprite lives as long as someone holds it; its entry goes with it.
    const Sprite* raw = loaded.get();
    SpritePaths()[raw] = path;
    return std::shared_ptr<const Sprite>(raw, [keep = std::move(loaded)](const Sprite* sprite) mutable {
        SpritePaths().erase(sprite);
        keep.reset();
    });
}

std::string SpriteResourcePath(const Sprite& sprite) {
    auto found = SpritePaths().find(&sprite);
    return found == SpritePaths().end() ? std::string() : found->second;
}

bool TemplateValue<std::shared_ptr<const Sprite>>::Read(const nlohmann::json& in, std::shared_ptr<const Sprite>& out,
                                                  TemplateReader& reader) {
    if (in.is_null()) {
        out.reset();
        return true;
    }
    if (in.is_object()) {  // a copy hands the very sprite over
        auto shared = reader.SharedObject(in);
        if (!shared) return false;
        out = std::static_pointer_cast<const Sprite>(shared);
        return true;
    }
    if (!in.is_string()) return false;
    const auto path = in.get<std::string>();
    out = Resources::Load<Sprite>(path);
    if (!out) reader.Warn("sprite \"" + path + "\" not found");
    return true;
}

nlohmann::json TemplateValue<std::shared_ptr<const Sprite>>::Write(const std::shared_ptr<const Sprite>& value,
                                                              TemplateWriter& writer) {
    if (!value) return nullptr;
    // A copy takes the same sprite; a file names it by its path (a sprite made by code cannot be written).
    nlohmann::json shared = writer.ShareObject(value);
    if (!shared.is_null()) return shared;
    const std::string path = SpriteResourcePath(*value);
    if (path.empty()) return nullptr;
    return path;
}

}  // namespace engine
