#pragma once
// An ordered chain of delegates, called one after another: the multicast behind every bus.
//
// Listeners often change the chain they are called from ("listen once": a listener removes itself on the
// reply; a handler registers another). A call therefore walks a snapshot of the chain:
//   - a delegate added during a call is first called by the next call;
//   - a delegate removed during a call is not called later in that call (its owner may be gone);
//   - the chain may even be destroyed by one of its listeners; the running call finishes safely.
// Add names the registration it made (an EntryRef), so that exactly that one can be taken out again later,
// even when the same delegate is in the chain more than once.

#include "bus/Delegate.h"

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace UI {

template <class Arg>
class ListenerChain {
    struct Entry;

public:
    using Listener = Delegate<Arg>;
    // One registration; reads empty once the chain that held it is gone.
    using EntryRef = std::weak_ptr<Entry>;

    // Appends `listener`; the same listener twice is called twice.
    EntryRef Add(const Listener& listener) {
        auto entry = std::make_shared<Entry>(Entry{listener, false});
        auto next = std::make_shared<Entries>(*entries_);
        next->push_back(entry);
        entries_ = std::move(next);
        return entry;
    }

    // Removes the last occurrence of `listener`. Returns false when it was not in the chain.
    bool Remove(const Listener& listener) {
        const Entries& current = *entries_;
        for (std::size_t i = current.size(); i-- > 0;) {
            if (!(current[i]->listener == listener)) continue;
            current[i]->removed = true;
            auto next = std::make_shared<Entries>(current);
            next->erase(next->begin() + static_cast<std::ptrdiff_t>(i));
            entries_ = std::move(next);
            return true;
        }
        return false;
    }

    // Removes exactly the registration `ref` names. Returns false when it was no longer in the chain.
    bool Remove(const EntryRef& ref) {
        const std::shared_ptr<Entry> entry = ref.lock();
        if (!entry || entry->removed) return false;
        const Entries& current = *entries_;
        for (std::size_t i = 0; i < current.size(); ++i) {
            if (current[i] != entry) continue;
            entry->removed = true;
            auto next = std::make_shared<Entries>(current);
            next->erase(next->begin() + static_cast<std::ptrdiff_t>(i));
            entries_ = std::move(next);
            return true;
        }
        return false;
    }

    // The registration `ref` names is still in a chain.
    static bool Holds(const EntryRef& ref) {
        const std::shared_ptr<Entry> entry = ref.lock();
        return entry && !entry->removed;
    }

    bool Empty() const { return entries_->empty(); }
    std::size_t Size() const { return entries_->size(); }

    // Calls every listener in order with `arg`. An exception stops the call and passes to the caller.
    void Invoke(Arg arg) const {
        const std::shared_ptr<const Entries> snapshot = entries_;  // `this` may die below; use only the copy
        for (const auto& entry : *snapshot) {
            if (!entry->removed) entry->listener(static_cast<Arg>(arg));
        }
    }

private:
    struct Entry {
        Listener listener;
        bool removed;
    };
    using Entries = std::vector<std::shared_ptr<Entry>>;

    std::shared_ptr<const Entries> entries_ = std::make_shared<const Entries>();
};

}  // namespace UI
