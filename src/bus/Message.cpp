#include "bus/Message.h"

#include <map>

namespace UI {

namespace {

using Chain = ListenerChain<const std::any&>;

// Never destroyed: listeners of objects that die during exit may still unregister.
std::map<MessageKey, Chain>& Table() {
    static auto* list = new std::map<MessageKey, Chain>();
    return *list;
}

}  // namespace

void Message::Send(MessageKey type, const std::any& param) {
    auto& list = Table();
    auto found = list.find(type);
    if (found == list.end()) return;
    // Listeners may add or remove keys (even this one) while we call them; Invoke works on a snapshot.
    found->second.Invoke(param);
}

void Message::AddListener(MessageKey type, const Listener& listener) {
    Table()[type].Add(listener);
}

void Message::RemoveListener(MessageKey type, const Listener& listener) {
    auto& list = Table();
    auto found = list.find(type);
    if (found == list.end()) return;
    found->second.Remove(listener);
    if (found->second.Empty()) list.erase(found);
}

std::size_t Message::ListenerCount(MessageKey type) {
    auto& list = Table();
    auto found = list.find(type);
    return found == list.end() ? 0 : found->second.Size();
}

std::size_t Message::KeyCount() {
    return Table().size();
}

}  // namespace UI
