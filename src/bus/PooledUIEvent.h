#pragma once
// The pooled record an indexed UI event bus hands its handlers: the id, a copy of the parameters and the pool's
// in-use mark. Both buses use it with their own id and parameter types (UIEvent, HUIEvent).

namespace UI {

// Valid for handlers only during their call; it then goes back to the pool.
template <class Id, class Params>
struct PooledUIEvent {
    Id m_eventID = Id::None;
    Params m_eventParams;
    bool m_inUse = false;

    // Back to the pool: id None, not in use. The parameters stay as they are.
    void Clear() {
        m_eventID = Id::None;
        m_inUse = false;
    }
};

}  // namespace UI
