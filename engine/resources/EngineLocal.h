#pragma once
// One T per engine: made on first use, destroyed with its engine (after the engine's tree is gone, so
// components may still reach it from OnDestroy). T is constructed from the Engine& and gets `T::Pump()` called
// in phase `T::kPhase` of every frame.
//
// The instance lives in the engine's frame hook: when the engine goes, its hooks go, and the next engine
// (even one made at the same address) gets a fresh T.

#include "engine/core/Engine.h"

#include <memory>
#include <unordered_map>

namespace engine::detail {

template <typename T>
T& EngineLocal(Engine& engine) {
    static std::unordered_map<const Engine*, std::weak_ptr<T>> table;
    if (auto it = table.find(&engine); it != table.end()) {
        if (auto live = it->second.lock()) return *live;
    }
    std::erase_if(table, [](const auto& entry) { return entry.second.expired(); });
    auto made = std::make_shared<T>(engine);
    table[&engine] = made;
    T& raw = *made;
    engine.AddFrameHook(T::kPhase, [made]() { made->Pump(); });
    return raw;
}

// The instance of the current engine, or nullptr when there is no engine.
template <typename T>
T* CurrentEngineLocal() {
    Engine* engine = Engine::Current();
    return engine ? &EngineLocal<T>(*engine) : nullptr;
}

}  // namespace engine::detail
