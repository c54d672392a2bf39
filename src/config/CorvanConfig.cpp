#include "config/CorvanConfig.h"

#include "config/Res.h"
#include "config/ZlibData.h"
#include "engine/core/Log.h"
#include "util/GameUtil.h"

#include <climits>
#include <utility>

namespace corvan {

void CorvanConfig::Init(std::function<void()> complete) { StartRoutine(LoadRoutine(std::move(complete))); }

engine::Routine CorvanConfig::LoadRoutine(std::function<void()> complete) {
    // Shared with the load callback, which may outlive this routine if the singleton goes first.
    auto loaded = std::make_shared<bool>(false);
    Res::LoadAsync<engine::Bytes>(
        kResourcePath, LoadType::Bytes,
        [loaded, complete = std::move(complete)](std::shared_ptr<const engine::Bytes> asset) {
            if (asset) {
                LoadData(*asset);
            } else {
                engine::Log::Warning(std::string("CorvanConfig: ") + kResourcePath + " is missing");
            }
            if (complete) GameUtil::TryCatchAction(complete);
            *loaded = true;
        },
        Res::GROUP_DATA);
    // A named wait whose condition holds a plain pointer: g++ 12 destroys temporaries of a co_await expression
    // twice, which a shared_ptr captured in one does not survive. `loaded` lives in this frame meanwhile.
    const bool* flag = loaded.get();
    engine::UntilAwaiter wait = engine::Until([flag] { return *flag; });
    co_await wait;
}

const GameConfigConstant* CorvanConfig::Const() {
    std::shared_ptr<const GameConfigAll> config = getConfig();
    return config && config->has_constants() ? &config->constants() : nullptr;
}

std::shared_ptr<const GameConfigAll> CorvanConfig::getConfig() {
    GetSingleton();
    return ConfigAll;
}

bool CorvanConfig::LoadData(const engine::Bytes& asset) {
    return LoadData(std::string_view(reinterpret_cast<const char*>(asset.data()), asset.size()));
}

bool CorvanConfig::LoadData(std::string_view asset) {
    std::string error;
    std::shared_ptr<const GameConfigAll> parsed = Parse(asset, &error);
    if (!parsed) {
        engine::Log::Warning(std::string("CorvanConfig: ") + kResourcePath + " is unreadable: " + error);
        return false;
    }
    ConfigAll = std::move(parsed);
    return true;
}

std::shared_ptr<const GameConfigAll> CorvanConfig::Parse(std::string_view asset, std::string* error) {
    std::optional<std::string> content = InflateZlib(asset, error);
    if (!content) return nullptr;
    if (content->size() > INT_MAX) {
        if (error) *error = "message too large";
        return nullptr;
    }
    auto config = std::make_shared<GameConfigAll>();
    // Partial parse and our own check, so a missing field is reported here rather than by the library's log.
    if (!config->ParsePartialFromArray(content->data(), static_cast<int>(content->size()))) {
        if (error) *error = "not a GameConfigAll message";
        return nullptr;
    }
    if (!config->IsInitialized()) {
        if (error) *error = "missing required fields: " + config->InitializationErrorString();
        return nullptr;
    }
    return config;
}

}  // namespace corvan
