#pragma once
// The seam to the companion layer beside the game: static methods of its classes called by class and method
// name, and the way back, a JSON string sent to a named game object on the main thread. An Android build fills
// it over JNI; the desktop fills it with the in-process companion layer (ads/desktop).
//
//   JavaBridge::Current()->CallStatic("com.corvan.utils.mopub.InterstitialAD", "Load", {key});
//   JavaBridge::SendMessage("MopubWrapper", "OnInterstitialLoad", R"({"unitId":"..."})");

#include <memory>
#include <string>
#include <variant>
#include <vector>

// A game object that takes messages by method name (the "MopubWrapper" bridge object).
class JavaMessageReceiver {
public:
    virtual ~JavaMessageReceiver() = default;
    // Answers false when it has no method of that name.
    virtual bool ReceiveMessage(const std::string& method, const std::string& json) = 0;
};

class JavaBridge {
public:
    using Value = std::variant<std::monostate, bool, int, std::string>;
    virtual ~JavaBridge() = default;

    // Makes the class's one object with its no-argument constructor; false when there is no such class.
    virtual bool NewObject(const std::string& className) = 0;
    // A static method of a class; may throw (an unknown class or method) — callers guard it.
    virtual Value CallStatic(const std::string& className, const std::string& method,
                             const std::vector<Value>& args) = 0;

    // The back key while the layer's own full-screen ad covers the game: on a phone that ad is a screen of its
    // own and the game never hears the key. True when the layer took it (the ad closed as its close button does).
    virtual bool TakeBackKey() { return false; }

    // The implementation in use (none until one is installed).
    static void SetCurrent(std::shared_ptr<JavaBridge> bridge);
    static std::shared_ptr<JavaBridge> Current();

    // The layer's way back: `method` of the object named `objectName` gets `json` at the next main-thread queue
    // run. A missing object or method is logged and the message dropped. Safe from any thread.
    static void SendMessage(const std::string& objectName, const std::string& method, const std::string& json);
};
