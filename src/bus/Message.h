#pragma once
// The message bus: a process-wide table from an enumeration value to a chain of listeners that take one
// untyped payload. Main thread only.
//
//   Message::AddListener(MsgType::GAME_RESTART, {this, &GameView::OnGameRestart});
//   Message::Send(MsgType::GAME_PLAY_STATE, MsgSubType::GAME_PAUSE);
//   Message::RemoveListener(MsgType::GAME_RESTART, {this, &GameView::OnGameRestart});
//
// AddListener hands back a token of that registration: kept in a Subscription (bus/Subscription.h), the listener
// comes off the bus when the subscription goes, so an owner that holds it as a member is never called once it is
// destroyed:
//
//   restart_ = Message::AddListener(MsgType::GAME_RESTART, {this, &GameView::OnGameRestart});
//
// Keys are values of any enumeration: MsgType::GAME_PLAY_STATE (13) and a backend operation numbered 13
// are different keys. An empty payload (std::any{}, or nullptr) is "no payload"; backend replies use it
// for a failed request. Listeners are compared as Delegates (ui/Delegate.h): by object and method.

#include "bus/Delegate.h"
#include "bus/ListenerChain.h"
#include "bus/Subscription.h"

#include <any>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <typeindex>
#include <typeinfo>

namespace UI {

// A boxed enumeration value: equal only when both the enumeration type and the number match.
class MessageKey {
public:
    template <class E>
        requires std::is_enum_v<E>
    MessageKey(E value) : type_(typeid(E)), value_(static_cast<std::int64_t>(value)) {}

    std::type_index Type() const { return type_; }
    std::int64_t Value() const { return value_; }

    friend bool operator==(const MessageKey& a, const MessageKey& b) {
        return a.type_ == b.type_ && a.value_ == b.value_;
    }
    friend bool operator<(const MessageKey& a, const MessageKey& b) {
        if (a.type_ != b.type_) return a.type_ < b.type_;
        return a.value_ < b.value_;
    }

private:
    std::type_index type_;
    std::int64_t value_;
};

class Message {
public:
    using Listener = Delegate<const std::any&>;

    Message() = delete;

    // Calls the listeners of `type` in the order they were added, with `param`; nothing when it has none.
    // An exception from a listener reaches the caller and the rest of this send is skipped.
    static void Send(MessageKey type, const std::any& param = {});
    // A null payload is the empty payload (a template, so that a literal 0 stays an int payload).
    template <class Null>
        requires std::is_null_pointer_v<Null>
    static void Send(MessageKey type, Null) {
        Send(type, std::any{});
    }

    // Appends `listener` to the chain of `type`; the same listener added twice is called twice. The token names
    // this registration (dropping it leaves the listener on the bus).
    static ListenerToken AddListener(MessageKey type, const Listener& listener);
    // Removes one occurrence (the last one) of `listener`; the key goes when its chain becomes empty.
    static void RemoveListener(MessageKey type, const Listener& listener);

    // How many listeners `type` has (0 when the key is absent).
    static std::size_t ListenerCount(MessageKey type);
    // How many keys hold a chain.
    static std::size_t KeyCount();

    // Test only: every listener of every key goes, so a test starts with an empty table.
    static void ResetForTests();
};

}  // namespace UI
