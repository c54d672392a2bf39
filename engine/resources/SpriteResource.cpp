#include "engine/resources/SpriteResource.h"

#include "engine/core/Log.h"
#include "engine/resources/Resources.h"
#include "engine/template/Template.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <fstream>
#include <future>
#include <iterator>
#include <thread>
#include <unordered_map>
#include <utility>

namespace engine {

namespace {

// Where each loaded sprite came from, so copies of node trees can write sprites back as paths.
std::unordered_map<const Sprite*, std::string>& SpritePaths() {
    static std::unordered_map<const Sprite*, std::string> paths;
    return paths;
}

// Pictures being decoded ahead (PrefetchPictures), by resource path; main thread only (the worker only keeps its
// promises). Whatever nobody took is freed at exit, once the worker is done.
struct Prefetch {
    std::unordered_map<std::string, std::future<SDL_Surface*>> pictures;
    std::vector<std::thread> workers;
    ~Prefetch() {
        for (std::thread& worker : workers) worker.join();
        for (auto& [path, pixels] : pictures)
            if (SDL_Surface* surface = pixels.get()) SDL_FreeSurface(surface);
    }
};

Prefetch& Prefetched() {
    static Prefetch prefetch;
    return prefetch;
}

// The pixels decoded ahead for `path` (waiting for them if the worker is still at it), or null.
SDL_Surface* TakePrefetched(const std::string& path) {
    auto& pictures = Prefetched().pictures;
    if (pictures.empty()) return nullptr;
    auto found = pictures.find(path);
    if (found == pictures.end()) return nullptr;
    SDL_Surface* surface = found->second.get();
    pictures.erase(found);
    return surface;
}

// Decodes a picture file into ARGB8888 pixels, or null; nothing here logs (another thread).
SDL_Surface* DecodeFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (bytes.empty()) return nullptr;
    SDL_RWops* stream = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    SDL_Surface* surface = stream ? IMG_Load_RW(stream, 1) : nullptr;
    if (surface && surface->format->format != SDL_PIXELFORMAT_ARGB8888) {
        SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(surface);
        surface = converted;
    }
    return surface;
}

void CollectSprites(const nlohmann::json& node, std::vector<std::string>& out) {
    if (node.is_object()) {
        for (const auto& [key, value] : node.items()) {
            if (key == "sprite" && value.is_string()) {
                std::string path = value.get<std::string>();
                if (std::find(out.begin(), out.end(), path) == out.end()) out.push_back(std::move(path));
            } else {
                CollectSprites(value, out);
            }
        }
    } else if (node.is_array()) {
        for (const auto& value : node) CollectSprites(value, out);
    }
}

}  // namespace

void PrefetchPictures(const std::vector<std::string>& paths) {
    // Before the worker starts: SDL_image's set-up is not for two threads at once.
    IMG_Init(IMG_INIT_PNG);
    std::vector<std::pair<std::filesystem::path, std::promise<SDL_Surface*>>> jobs;
    auto& pictures = Prefetched().pictures;
    for (const std::string& path : paths) {
        if (pictures.count(path) || Resources::IsCached<Sprite>(path)) continue;
        std::filesystem::path file = Resources::Locate<Sprite>(path);
        if (file.empty()) continue;
        std::promise<SDL_Surface*> promise;
        pictures.emplace(path, promise.get_future());
        jobs.emplace_back(std::move(file), std::move(promise));
    }
    if (jobs.empty()) return;
    Prefetched().workers.emplace_back([jobs = std::move(jobs)]() mutable {
        for (auto& [file, promise] : jobs) promise.set_value(DecodeFile(file));
        // SDL keeps an error text per thread (a failed decode sets one); this thread is not SDL's to clean up.
        SDL_TLSCleanup();
    });
}

std::vector<std::string> TemplateSpritePaths(std::string_view path) {
    std::vector<std::string> sprites;
    const std::filesystem::path file = Resources::Locate<Template>(path);
    if (file.empty()) return sprites;
    std::ifstream in(file, std::ios::binary);
    const nlohmann::json tree = nlohmann::json::parse(in, nullptr, false);
    if (!tree.is_discarded()) CollectSprites(tree, sprites);
    return sprites;
}

std::shared_ptr<const Sprite> ResourceKind<Sprite>::Decode(std::shared_ptr<const Bytes> bytes, const std::string& path) {
    const auto slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const auto decode = [bytes, path] {
        if (SDL_Surface* ready = TakePrefetched(path)) return ready;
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
