#pragma once
// Resources: files of the resource folder loaded by resource path, without extension ("View/GameView",
// "audio/merge", "Data/Lang"). Each kind tries its own extensions in order (ResourceKind.h):
//   templates  .json                    (Template, engine/template/Template.h)
//   sprites    .png                     (the UI's sprite kind)
//   audio      .wav, .ogg               (AudioClip, engine/audio/AudioClip.h)
//   raw bytes  .bytes, .bin, as written (Bytes)
// Loads are cached for the run, per kind and path: a second load answers the same object without touching the
// disk. A missing resource answers nullptr and logs nothing (callers log their own text); a file that exists but
// cannot be read or decoded is logged as an error. A path that leaves the folder ("..", absolute) is refused
// with a warning. Main thread only.
//
// The resource root is "res" beside the executable unless SetRoot names another folder (tests, --res-dir).

#include "engine/resources/ResourceKind.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <typeindex>

namespace engine {

class Resources {
public:
    // The folder resource paths are relative to.
    static std::filesystem::path Root();
    // Moves the root (and forgets every cached resource). An empty path goes back to the default.
    static void SetRoot(std::filesystem::path root);
    // "res" beside the running executable.
    static std::filesystem::path DefaultRoot();

    // The cached or freshly loaded T at `path`, or nullptr when there is none.
    template <typename T>
    static std::shared_ptr<const T> Load(std::string_view path);

    // Loads `path` and calls `done` with the result (nullptr when missing) on a later frame of the current
    // engine, in its Update phase after the components' Update; never inside this call. Requests complete in
    // the order they were made. Dropped, without a call, if the engine goes first. Without an engine: error log.
    template <typename T>
    static void LoadAsync(std::string_view path, std::function<void(std::shared_ptr<const T>)> done);

    // The file `path` names for kind T (the first extension that exists), or an empty path.
    template <typename T>
    static std::filesystem::path Locate(std::string_view path) {
        return Find(path, ResourceKind<T>::kExtensions);
    }

    // True when a T is cached at `path`.
    template <typename T>
    static bool IsCached(std::string_view path) {
        return static_cast<bool>(Cached(std::type_index(typeid(T)), path));
    }

    // Forgets every cached resource (objects still held elsewhere stay alive).
    static void ClearCache();
    // Files read from disk since start: each cache miss that found a file adds one.
    static std::size_t FileReads();
    // Asynchronous loads of the current engine still waiting for their frame.
    static std::size_t PendingCount();

    // False for paths that could leave the resource folder or are malformed: empty, absolute, "..", "\\".
    static bool IsValidPath(std::string_view path);

private:
    static std::filesystem::path Find(std::string_view path, std::span<const std::string_view> extensions);
    static std::shared_ptr<const Bytes> ReadFile(const std::filesystem::path& file);
    static std::shared_ptr<const void> Cached(std::type_index kind, std::string_view path);
    static void Store(std::type_index kind, std::string_view path, std::shared_ptr<const void> value);
    static void Queue(std::function<void()> complete);
};

// ---- Template members ------------------------------------------------------------------------------------------

template <typename T>
std::shared_ptr<const T> Resources::Load(std::string_view path) {
    const std::type_index kind(typeid(T));
    if (auto cached = Cached(kind, path)) return std::static_pointer_cast<const T>(cached);
    const std::filesystem::path file = Find(path, ResourceKind<T>::kExtensions);
    if (file.empty()) return nullptr;
    std::shared_ptr<const Bytes> bytes = ReadFile(file);
    if (!bytes) return nullptr;
    std::shared_ptr<const T> value = ResourceKind<T>::Decode(std::move(bytes), std::string(path));
    if (value) Store(kind, path, value);
    return value;
}

template <typename T>
void Resources::LoadAsync(std::string_view path, std::function<void(std::shared_ptr<const T>)> done) {
    Queue([path = std::string(path), done = std::move(done)]() {
        std::shared_ptr<const T> value = Load<T>(path);
        if (done) done(std::move(value));
    });
}

}  // namespace engine
