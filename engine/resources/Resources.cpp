/*
 * Finds, reads and caches resource files, and holds asynchronous loads until a later frame. A load
 * asks the process-wide cache first; on a miss the path is checked, joined to the root and tried
 * with each extension, and the bytes read go to the kind's decoder before the result is stored. An
 * asynchronous load queues a callback with the current engine's AsyncLoads, whose Pump later runs
 * that same load. The cache is shared between engines, the queue is not.
 */
#include "engine/resources/Resources.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

#include <cstdint>
#include <deque>
#include <exception>
#include <fstream>
#include <map>
#include <system_error>
#include <utility>

namespace engine {

namespace {

struct Cache {
    std::filesystem::path root;  // empty: the default
    // The type in the key lets one path hold a sprite and raw bytes side by side, and makes the
    // cast back from void in Load valid.
    std::map<std::pair<std::type_index, std::string>, std::shared_ptr<const void>, std::less<>> entries;
    std::size_t fileReads = 0;
};

Cache& TheCache() {
    static Cache cache;
    return cache;
}

// Asynchronous loads of one engine, completed in its Update phase on a later frame than they were asked in.
class AsyncLoads {
public:
    static constexpr FramePhase kPhase = FramePhase::Update;

    explicit AsyncLoads(Engine& engine) : engine_(engine) {}

    void Add(std::function<void()> complete) {
        pending_.push_back({engine_.FrameCount(), std::move(complete)});
        engine_.Wake();
    }

    // Requests sit in the order asked, so the loop can stop at the first one from this frame: one
    // asked in frame 7 runs in frame 8, and one its callback adds waits for frame 9.
    void Pump() {
        const std::uint64_t frame = engine_.FrameCount();
        // Only what was asked before this frame; loads asked from a callback wait for the next one.
        while (!pending_.empty() && pending_.front().askedInFrame < frame) {
            // Taken off the queue before it runs, so a callback that throws is not run again and
            // the requests behind it still complete.
            std::function<void()> complete = std::move(pending_.front().complete);
            pending_.pop_front();
            try {
                complete();
            } catch (const std::exception& error) {
                Log::Error(std::string("resource load callback failed: ") + error.what());
            } catch (...) {
                Log::Error("resource load callback failed with an unknown error");
            }
        }
        if (!pending_.empty()) engine_.KeepWorking();
    }

    std::size_t Count() const { return pending_.size(); }

private:
    struct Request {
        std::uint64_t askedInFrame;
        std::function<void()> complete;
    };
    Engine& engine_;
    std::deque<Request> pending_;
};

}  // namespace

std::filesystem::path Resources::DefaultRoot() {
    std::error_code error;
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    // The error_code overloads report failure without throwing; the fallback is "res" under the
    // working directory.
    if (error || executable.empty()) return std::filesystem::current_path(error) / "res";
    return executable.parent_path() / "res";
}

std::filesystem::path Resources::Root() {
    const Cache& cache = TheCache();
    return cache.root.empty() ? DefaultRoot() : cache.root;
}

void Resources::SetRoot(std::filesystem::path root) {
    Cache& cache = TheCache();
    cache.root = std::move(root);
    // Keys hold paths relative to the root, so old entries would answer for files of the previous
    // folder. Requests still queued carry only their path and load from the new root.
    cache.entries.clear();
}

void Resources::ClearCache() { TheCache().entries.clear(); }

std::size_t Resources::FileReads() { return TheCache().fileReads; }

std::size_t Resources::PendingCount() {
    Engine* engine = Engine::Current();
    return engine ? engine->Service<AsyncLoads>().Count() : 0;
}

bool Resources::IsValidPath(std::string_view path) {
    if (path.empty() || path.front() == '/' || path.back() == '/') return false;
    if (path.find('\\') != std::string_view::npos || path.find('\0') != std::string_view::npos) return false;
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t slash = path.find('/', start);
        // Whole parts are compared: "a/../b" and "a//b" are refused, while "..a" passes.
        const std::string_view part = path.substr(start, slash == std::string_view::npos ? path.size() - start
                                                                                       : slash - start);
        if (part.empty() || part == "." || part == "..") return false;
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return true;
}

std::filesystem::path Resources::Find(std::string_view path, std::span<const std::string_view> extensions) {
    if (!IsValidPath(path)) {
        Log::Warning("resource path refused: \"" + std::string(path) + "\"");
        return {};
    }
    const std::filesystem::path base = Root() / std::filesystem::path(std::string(path));
    for (std::string_view extension : extensions) {
        std::filesystem::path file = base;
        // Appended, not replaced: "icon.big" with ".png" gives "icon.big.png".
        if (!extension.empty()) file += std::string(extension);
        std::error_code error;
        if (std::filesystem::is_regular_file(file, error)) return file;
    }
    return {};
}

std::shared_ptr<const Bytes> Resources::ReadFile(const std::filesystem::path& file) {
    // Counted before opening, so a file that fails to open counts too.
    ++TheCache().fileReads;
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        Log::Error("resource file cannot be opened: " + file.string());
        return nullptr;
    }
    auto bytes = std::make_shared<Bytes>();
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    in.seekg(0, std::ios::beg);
    // An empty file gives an empty, non-null vector, which Load tells apart from a failed read. If
    // the size query fails it is -1, and the stream check below reports it.
    if (size > 0) {
        bytes->resize(static_cast<std::size_t>(size));
        in.read(reinterpret_cast<char*>(bytes->data()), size);
    }
    if (!in && !in.eof()) {
        Log::Error("resource file cannot be read: " + file.string());
        return nullptr;
    }
    return bytes;
}

std::shared_ptr<const void> Resources::Cached(std::type_index kind, std::string_view path) {
    const Cache& cache = TheCache();
    auto found = cache.entries.find(std::make_pair(kind, std::string(path)));
    return found == cache.entries.end() ? nullptr : found->second;
}

// Load passes no null values here, so a missing or undecodable resource is looked for on disk
// again next time.
void Resources::Store(std::type_index kind, std::string_view path, std::shared_ptr<const void> value) {
    TheCache().entries[std::make_pair(kind, std::string(path))] = std::move(value);
}

void Resources::Queue(std::function<void()> complete) {
    Engine* engine = Engine::Current();
    if (!engine) {
        Log::Error("asynchronous resource load without an engine: nothing will complete it");
        return;
    }
    engine->Service<AsyncLoads>().Add(std::move(complete));
}

}  // namespace engine
