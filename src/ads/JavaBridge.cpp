/*
 * Holds the installed bridge behind a mutex and carries companion messages to game objects.
 * SendMessage only queues; Deliver later looks up the node by name and offers the message to its
 * receivers.
 */
#include "ads/JavaBridge.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "util/Loom.h"

#include <mutex>

namespace {
std::mutex& BridgeMutex() {
    static std::mutex mutex;
    return mutex;
}
std::shared_ptr<JavaBridge>& Installed() {
    static std::shared_ptr<JavaBridge> bridge;
    return bridge;
}

void Deliver(const std::string& objectName, const std::string& method, const std::string& json) {
    engine::Engine* engine = engine::Engine::Current();
    engine::Node* node = engine ? engine->Find(objectName) : nullptr;
    // Components are tried in order and the first that accepts the method ends the search, so a
    // message is handled at most once.
    if (node)
        for (engine::Component* component : node->Components())
            if (auto* receiver = dynamic_cast<JavaMessageReceiver*>(component))
                if (receiver->ReceiveMessage(method, json)) return;
    engine::Log::Warning("JavaBridge: no " + objectName + "." + method + " to take a message; dropped");
}
}  // namespace

void JavaBridge::SetCurrent(std::shared_ptr<JavaBridge> bridge) {
    std::lock_guard lock(BridgeMutex());
    Installed() = std::move(bridge);
}

std::shared_ptr<JavaBridge> JavaBridge::Current() {
    std::lock_guard lock(BridgeMutex());
    // The copy is made under the lock, so the caller's bridge survives a later SetCurrent.
    return Installed();
}

void JavaBridge::SendMessage(const std::string& objectName, const std::string& method, const std::string& json) {
    // The strings are captured by value because the caller's may be gone when the task runs.
    Loom::QueueOnMainThread([objectName, method, json] { Deliver(objectName, method, json); });
}
