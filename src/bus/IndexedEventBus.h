#pragma once
// The machine behind both indexed UI event buses (EventManager, HUIEventManager): one handler chain per id,
// and a pool of event records reused from dispatch to dispatch. Main thread only.
//
// `Event` is the bus's pooled record (UIEvent, HUIEvent): fields m_eventID (an enumeration whose MAX_Tag is
// the number of slots), m_eventParams and m_inUse, and Clear(). Handlers are Delegates (ui/Delegate.h),
// compared by object and method, and receive the record, which is valid only during their call.
//
// Handler exceptions are caught and logged ("dispatchUIEvent failure:" + id name + four blanks + what);
// the rest of that chain is skipped and the dispatch completes. An id outside the slots is logged and ignored.
//
// AddUIEventListener hands back a token of the registration it made; kept in a Subscription (bus/Subscription.h)
// the handler comes off the bus when the subscription goes. The bus may go first (a test resets it): the
// subscription then has nothing to do.

#include "engine/core/Log.h"
#include "bus/Delegate.h"
#include "bus/ListenerChain.h"
#include "bus/Subscription.h"

#include <any>
#include <array>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace UI {

template <class Event>
class IndexedEventBus {
public:
    using Id = decltype(Event::m_eventID);
    using Params = decltype(Event::m_eventParams);
    using Handler = Delegate<const Event&>;
    static constexpr std::size_t kSlotCount = static_cast<std::size_t>(Id::MAX_Tag);

    // Registers `handler` for `id`, never twice: an earlier registration of it is removed first.
    // The first registration of an id also puts a do-nothing handler in its slot, so from then on
    // HasUIEventListener(id) stays true. The token names this registration (dropping it leaves the handler on
    // the bus; an id out of range gives a token of nothing).
    ListenerToken AddUIEventListener(Id id, const Handler& handler);
    // The untyped three-argument form was never implemented: always throws std::logic_error.
    [[noreturn]] void AddUIEventListener(const std::any& id, const std::any& handler, const std::any& extra);
    // Removes `handler` from `id` if the slot holds a chain.
    void RemoveUIEventListener(Id id, const Handler& handler);
    // True once anything was ever registered for `id`.
    bool HasUIEventListener(Id id) const;

    // Dispatches `id` on a pooled record; its parameters are whatever the record last carried.
    void DispatchUIEvent(Id id);
    // Dispatches `id` on a pooled record with a copy of `params`.
    void DispatchUIEvent(Id id, const Params& params);
    // Dispatches a record the caller filled (usually from GetUIEvent()); it is cleared afterwards.
    void DispatchUIEvent(Event& event);

    // A free pooled record (a new one when all are in use). It stays free until it is dispatched.
    Event& GetUIEvent();
    // How many records the pool holds.
    std::size_t PoolSize() const { return m_uiEvents.size(); }

protected:
    // `busName` starts the bus's own error lines ("EventManager").
    explicit IndexedEventBus(const char* busName) : busName_(busName) {}
    ~IndexedEventBus() = default;
    IndexedEventBus(const IndexedEventBus&) = delete;
    IndexedEventBus& operator=(const IndexedEventBus&) = delete;

private:
    using Chain = ListenerChain<const Event&>;
    class Registration;

    bool IsValid(Id id, const char* operation) const;
    static const Handler& DoNothing();

    const char* busName_;
    std::shared_ptr<const char> alive_ = std::make_shared<const char>('\0');  // subscriptions see the bus go
    std::array<std::optional<Chain>, kSlotCount> m_uiEventHandlerMap;
    std::vector<std::unique_ptr<Event>> m_uiEvents;  // pointers: records keep their address as the pool grows
};

// ---- implementation ----

template <class Event>
class IndexedEventBus<Event>::Registration final : public bus_detail::Registration {
public:
    Registration(IndexedEventBus* bus, Id id, typename Chain::EntryRef entry)
        : alive_(bus->alive_), bus_(bus), id_(id), entry_(std::move(entry)) {}

    bool Listening() const override { return !alive_.expired() && Chain::Holds(entry_); }

    void Remove() override {
        if (alive_.expired()) return;
        auto& slot = bus_->m_uiEventHandlerMap[static_cast<std::size_t>(id_)];
        if (slot) slot->Remove(entry_);
    }

private:
    std::weak_ptr<const char> alive_;
    IndexedEventBus* bus_;
    Id id_;
    typename Chain::EntryRef entry_;
};

template <class Event>
bool IndexedEventBus<Event>::IsValid(Id id, const char* operation) const {
    const auto value = static_cast<std::int64_t>(id);
    if (value >= 0 && value < static_cast<std::int64_t>(kSlotCount)) return true;
    engine::Log::Error(std::string(busName_) + "." + operation + ": event id out of range: " + std::to_string(value));
    return false;
}

template <class Event>
const typename IndexedEventBus<Event>::Handler& IndexedEventBus<Event>::DoNothing() {
    static const Handler nothing{[](const Event&) {}};
    return nothing;
}

template <class Event>
ListenerToken IndexedEventBus<Event>::AddUIEventListener(Id id, const Handler& handler) {
    if (!IsValid(id, "AddUIEventListener")) return {};
    auto& slot = m_uiEventHandlerMap[static_cast<std::size_t>(id)];
    if (slot) {
        slot->Remove(handler);
    } else {
        slot.emplace();
        slot->Add(DoNothing());
    }
    return ListenerToken(std::make_shared<Registration>(this, id, slot->Add(handler)));
}

template <class Event>
void IndexedEventBus<Event>::AddUIEventListener(const std::any&, const std::any&, const std::any&) {
    throw std::logic_error(std::string(busName_) + ".AddUIEventListener(object, object, object) is not implemented");
}

template <class Event>
void IndexedEventBus<Event>::RemoveUIEventListener(Id id, const Handler& handler) {
    if (!IsValid(id, "RemoveUIEventListener")) return;
    auto& slot = m_uiEventHandlerMap[static_cast<std::size_t>(id)];
    if (slot) slot->Remove(handler);
}

template <class Event>
bool IndexedEventBus<Event>::HasUIEventListener(Id id) const {
    if (!IsValid(id, "HasUIEventListener")) return false;
    return m_uiEventHandlerMap[static_cast<std::size_t>(id)].has_value();
}

template <class Event>
Event& IndexedEventBus<Event>::GetUIEvent() {
    for (auto& record : m_uiEvents) {
        if (!record->m_inUse) return *record;
    }
    m_uiEvents.push_back(std::make_unique<Event>());
    return *m_uiEvents.back();
}

template <class Event>
void IndexedEventBus<Event>::DispatchUIEvent(Id id) {
    if (!IsValid(id, "DispatchUIEvent")) return;
    Event& record = GetUIEvent();
    record.m_eventID = id;
    DispatchUIEvent(record);
}

template <class Event>
void IndexedEventBus<Event>::DispatchUIEvent(Id id, const Params& params) {
    if (!IsValid(id, "DispatchUIEvent")) return;
    Event& record = GetUIEvent();
    record.m_eventID = id;
    record.m_eventParams = params;
    DispatchUIEvent(record);
}

template <class Event>
void IndexedEventBus<Event>::DispatchUIEvent(Event& event) {
    const Id id = event.m_eventID;
    if (!IsValid(id, "DispatchUIEvent")) {
        event.Clear();
        return;
    }
    event.m_inUse = true;
    const auto& slot = m_uiEventHandlerMap[static_cast<std::size_t>(id)];
    if (slot) {
        try {
            slot->Invoke(event);
        } catch (const std::exception& error) {
            engine::Log::Error("dispatchUIEvent failure:" + ToString(id) + "    " + error.what());
        } catch (...) {
            engine::Log::Error("dispatchUIEvent failure:" + ToString(id) + "    unknown exception");
        }
    }
    event.Clear();
}

}  // namespace UI
