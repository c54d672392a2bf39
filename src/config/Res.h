#pragma once
// Res: the game's loader of packaged resources by resource path ("Data/Lang", "Data/GameConfig"), over the
// engine's resource folder, with the load lines the game writes to its log.
//
//   corvan::Res::LoadAsync<engine::Bytes>("Data/GameConfig", corvan::LoadType::Bytes,
//       [](std::shared_ptr<const engine::Bytes> bytes) { ... }, corvan::Res::GROUP_DATA);
//
// The load type and the group name are carried for the log and for callers' clarity; they do not change what
// is loaded (the C++ type T does). The loads need no instance; an asynchronous one needs a running engine.
// Main thread only.

#include "engine/resources/Resources.h"
#include "util/ComponentSingleton.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace corvan {

// What kind of resource a load asks for.
enum class LoadType : std::int32_t {
    Bytes = 0,
    Text = 1,
    Sprite = 2,
    Audio = 3,
    Template = 4,
};

class Res : public ComponentSingleton<Res> {
public:
    static constexpr const char* GROUP_COMMON = "common";
    static constexpr const char* GROUP_DATA = "data";
    static constexpr const char* GROUP_AUDIO = "audio";

    // The resource at `path` now (cached for the run), or nullptr when there is none.
    template <class T>
    static std::shared_ptr<const T> Load(const std::string& path, LoadType type, const std::string& group = GROUP_COMMON) {
        (void)type;
        (void)group;
        return engine::Resources::Load<T>(path);
    }

    // Loads `path` and calls `callback` with it (nullptr when missing) on a later frame; never inside this call.
    // Logs "Load Start:", then "Load Success:" and "Load CallBack:" with the path when the load has ended.
    template <class T>
    static void LoadAsync(const std::string& path, LoadType type, std::function<void(std::shared_ptr<const T>)> callback,
                   const std::string& group = GROUP_COMMON) {
        (void)type;
        (void)group;
        LogStart(path);
        engine::Resources::LoadAsync<T>(path, [path, callback = std::move(callback)](std::shared_ptr<const T> value) {
            LogSuccess(path);
            if (!callback) return;
            LogCallBack(value ? std::string(engine::ResourceKind<T>::kName) + " " + path : std::string("null"));
            callback(std::move(value));
        });
    }

private:
    static void LogStart(const std::string& path);
    static void LogSuccess(const std::string& path);
    static void LogCallBack(const std::string& loaded);
};

}  // namespace corvan
