#pragma once
// CorvanConfig: the packaged game configuration "Data/GameConfig" (a zlib stream holding one protocol-buffers
// GameConfigAll, see GameConfig.proto), loaded once at launch.
//
//   corvan::CorvanConfig::GetSingleton()->Init([] { /* loaded, missing or broken: go on */ });
//   if (const corvan::GameConfigConstant* constants = corvan::CorvanConfig::Const()) ...
//
// A missing or broken file leaves the table as it was (none at the first load) and the game goes on.
// Main thread only.

#include "config/GameConfig.pb.h"
#include "engine/core/Routine.h"
#include "engine/resources/ResourceKind.h"
#include "util/ComponentSingleton.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace corvan {

class CorvanConfig : public ComponentSingleton<CorvanConfig> {
public:
    static constexpr const char* kResourcePath = "Data/GameConfig";

    // The loaded table; null until a load succeeds, then kept for the run.
    static inline std::shared_ptr<const GameConfigAll> ConfigAll;

    // Starts loading "Data/GameConfig"; `complete` (if given) runs when the load has ended, whether the file was
    // there, broken or missing, on a later frame.
    void Init(std::function<void()> complete);

    // The constants of the loaded table; nullptr when no table is loaded or it has none.
    static const GameConfigConstant* Const();
    // Makes sure the singleton exists (when an engine runs), then answers ConfigAll.
    static std::shared_ptr<const GameConfigAll> getConfig();

    // Inflates and parses one packed file; on success it becomes ConfigAll and the answer is true. Otherwise
    // ConfigAll keeps its value and a warning says why.
    static bool LoadData(const engine::Bytes& asset);
    static bool LoadData(std::string_view asset);

    // The GameConfigAll packed in `asset`, or nothing (`error` then says why). Pure.
    static std::shared_ptr<const GameConfigAll> Parse(std::string_view asset, std::string* error = nullptr);

private:
    engine::Routine LoadRoutine(std::function<void()> complete);
};

}  // namespace corvan
