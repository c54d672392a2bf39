#include "util/Singleton.h"

#include <algorithm>
#include <vector>

namespace util_detail {
namespace {

struct Registry {
    std::mutex mutex;
    std::vector<void (*)()> destroyers;  // in creation order
};

Registry& TheRegistry() {
    static Registry* registry = new Registry;  // never destroyed: singletons outlive static destruction
    return *registry;
}

}  // namespace

void RegisterSingletonReset(void (*destroy)()) {
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    registry.destroyers.push_back(destroy);
}

void UnregisterSingletonReset(void (*destroy)()) {
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    std::erase(registry.destroyers, destroy);
}

}  // namespace util_detail

void ResetAllSingletonsForTests() {
    auto& registry = util_detail::TheRegistry();
    // One at a time and outside the lock: a destructor may touch (or even make) another singleton.
    for (;;) {
        void (*destroy)() = nullptr;
        {
            std::lock_guard lock(registry.mutex);
            if (registry.destroyers.empty()) return;
            destroy = registry.destroyers.back();
            registry.destroyers.pop_back();
        }
        destroy();
    }
}
