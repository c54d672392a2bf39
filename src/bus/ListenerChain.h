#pragma once
// An ordered chain of delegates, called one after another: the multicast behind every bus.
//
// Listeners often change the chain they are called from ("listen once": a listener removes itself on the
// reply; a handler registers another). A call therefore walks a snapshot of the chain:
//   - a delegate added during a call is first called by the next call;
//   - a delegate removed during a call is not called later in that call (its owner may be gone);
//   - the chain may even be destroyed by one of its listeners; the running call finishes safely.

#include "bus/Delegate.h"

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace UI {

template <class Arg>
class ListenerChain {
public:
    using Listener = Delegate<Arg>;

    // Appends `listener`; the same listener twice is called twice.
    void Add(const Listener& listener) {
        auto next = std::make_shared<Entries>(*entries_);
        next->push_back(std::make_shared<Entry>(Entry{listener, false}));
        entries_ = std::move(next);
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
