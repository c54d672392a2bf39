#pragma once
// A typed message that sends itself on the message bus: the payload is a pointer to the shared object.

#include "bus/Message.h"
#include "bus/MsgType.h"

namespace UI {

template <class T>
class MsgBase {
public:
    // The one object of T, made on first use by T's parameterless constructor.
    static T& inst() {
        static T instance;
        return instance;
    }

    // Sends `msgType` with this object (as T*) as the payload.
    void Send(MsgType msgType) { Message::Send(msgType, static_cast<T*>(this)); }

protected:
    MsgBase() = default;
    ~MsgBase() = default;
};

}  // namespace UI
