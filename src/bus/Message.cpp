#include "bus/Message.h"

#include <map>
#include <memory>
#include <utility>

namespace UI {

namespace {

using Chain = ListenerChain<const std::any&>;

// Never destroyed: listeners of objects that die during exit may still unregister.
std::map<MessageKey, Chain>& Table() {
    static auto* list = new std::map<MessageKey, Chain>();
    return *list;
}

// One AddListener's entry in the chain of its key. The key may have gone and come back since: the entry is then
// in no chain of the table and there is nothing to remove.
class MessageRegistration final : public bus_detail::Registration {
public:
    MessageRegistration(MessageKey type, Chain::EntryRef entry) : type_(type), entry_(std::move(entry)) {}

    bool Listening() const override { return Chain::Holds(entry_); }

    void Remove() override {
        auto& list = Table();
        auto found = list.find(type_);
        if (found == list.end()) return;
        found->second.Remove(entry_);
        if (found->second.Empty()) list.erase(found);
    }

private:
    MessageKey type_;
    Chain::EntryRef entry_;
};

}  // namespace

void Message::Send(MessageKey type, const std::any& param) {
    auto& list = Table();
    auto found = list.find(type);
    if (found == list.end()) return;
    // Listeners may add or remove keys (even this one) while we call them; Invoke works on a snapshot.
    found->second.Invoke(param);
}

ListenerToken Message::AddListener(MessageKey type, const Listener& listener) {
    return ListenerToken(std::make_shared<MessageRegistration>(type, Table()[type].Add(listener)));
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

void Message::ResetForTests() {
    Table().clear();
}

}  // namespace UI
