#pragma once
// A per-engine object made on first use and driven from one frame hook: the tween runner and the animator
// pass. The hook owns the object, so it lives exactly as long as its engine (the engine's hooks outlive its
// tree teardown, and go with it). T needs a constructor taking Engine&, `static constexpr FramePhase kPhase`
// and `void Update()`.

#include "engine/core/Engine.h"

#include <memory>
#include <vector>

namespace engine::detail {

template <typename T>
class EngineService {
public:
    // The engine's T; made, with its hook, when there is none yet and `create` is set (else nullptr).
    static T* For(Engine& engine, bool create) {
        auto& entries = Entries();
        std::erase_if(entries, [](const Entry& entry) { return entry.service.expired(); });
        for (const Entry& entry : entries) {
            if (entry.engine != &engine) continue;
            if (auto service = entry.service.lock()) return service.get();
        }
        if (!create) return nullptr;
        auto service = std::make_shared<T>(engine);
        engine.AddFrameHook(T::kPhase, [service] { service->Update(); });
        entries.push_back({&engine, service});
        return service.get();
    }

    // The current engine's T (see For); nullptr without an engine.
    static T* Current(bool create) {
        Engine* engine = Engine::Current();
        return engine ? For(*engine, create) : nullptr;
    }

private:
    struct Entry {
        Engine* engine;  // compared only while the service lives, so a reused address is harmless
        std::weak_ptr<T> service;
    };
    static std::vector<Entry>& Entries() {
        static std::vector<Entry> entries;
        return entries;
    }
};

}  // namespace engine::detail
