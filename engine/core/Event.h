#pragma once
// A small multicast: handlers run in the order they subscribed. Subscribing or unsubscribing from inside a
// handler is safe: a handler added during an invoke first runs at the next invoke, a handler removed during an
// invoke is not called if it has not been reached yet. A handler that throws is logged and the others still run.
// Main thread only.

#include "engine/core/Log.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace engine {

template <typename... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;
    using Id = std::uint64_t;  // 0 is never a subscription

    Event() = default;
    // Subscribers hold ids into this event, so it neither copies nor moves.
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;
    ~Event() {
        if (deathFlag_) *deathFlag_ = true;
    }

    // Adds a handler; returns its id for Unsubscribe (0 for an empty handler, which is not added).
    Id Subscribe(Handler handler) {
        if (!handler) return 0;
        const Id id = nextId_++;
        entries_.push_back({id, std::make_shared<Handler>(std::move(handler))});
        return id;
    }

    // Removes a handler; false when the id is unknown or already removed.
    bool Unsubscribe(Id id) {
        for (auto& entry : entries_) {
            if (entry.id == id && entry.handler) {
                entry.handler.reset();
                dirty_ = true;
                if (invoking_ == 0) Compact();
                return true;
            }
        }
        return false;
    }

    // Calls every handler subscribed before this call, in order. Safe even if a handler destroys the event.
    void Invoke(Args... args) {
        if (entries_.empty()) return;
        bool dead = false;
        bool* outer = deathFlag_;
        deathFlag_ = &dead;
        ++invoking_;
        const std::size_t count = entries_.size();
        for (std::size_t i = 0; i < count; ++i) {
            std::shared_ptr<Handler> handler = entries_[i].handler;  // keeps it alive if it unsubscribes itself
            if (!handler) continue;
            try {
                (*handler)(args...);
            } catch (const std::exception& error) {
                Log::Error(std::string("event handler failed: ") + error.what());
            } catch (...) {
                Log::Error("event handler failed with an unknown error");
            }
            if (dead) {
                if (outer) *outer = true;
                return;  // the event itself is gone
            }
        }
        deathFlag_ = outer;
        if (--invoking_ == 0 && dirty_) Compact();
    }

    void Clear() {
        for (auto& entry : entries_) entry.handler.reset();
        dirty_ = true;
        if (invoking_ == 0) Compact();
    }

    // Handlers currently subscribed.
    std::size_t Count() const {
        std::size_t count = 0;
        for (const auto& entry : entries_) count += entry.handler ? 1 : 0;
        return count;
    }
    bool Empty() const { return Count() == 0; }

private:
    struct Entry {
        Id id;
        std::shared_ptr<Handler> handler;  // empty once unsubscribed
    };

    void Compact() {
        std::erase_if(entries_, [](const Entry& entry) { return !entry.handler; });
        dirty_ = false;
    }

    std::vector<Entry> entries_;
    Id nextId_ = 1;
    int invoking_ = 0;
    bool dirty_ = false;
    bool* deathFlag_ = nullptr;  // set by the innermost running Invoke
};

}  // namespace engine
