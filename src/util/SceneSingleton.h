#pragma once
// A component with one instance, found in the loaded scene or made on first access.
//
//   class AudioManager : public SceneSingleton<AudioManager> {   // public parameterless constructor
//   protected:
//       void onAwake() override { ... }
//   };
//   AudioManager::Instance()->Play(...);
//
// First access with none known: the first active T in the scene (then among the persistent objects) is
// taken, else an object named after the type ("corvan.AudioManager") is made in the scene with a T on it.
// A second T that wakes while one exists destroys its own object. Once the game has begun to quit the
// accessors answer nullptr. Main thread only (the lock only keeps a re-entrant first access to one instance).

#include "engine/core/Engine.h"
#include "util/TypeName.h"

#include <mutex>
#include <string>

template <class T>
class SceneSingleton : public engine::Component {
public:
    static T* Instance() {
        engine::Engine* engine = engine::Engine::Current();
        if (!engine || engine->IsQuitting()) return nullptr;
        if (T* known = Known()) return known;
        std::lock_guard lock(mutex_);
        if (T* known = Known()) return known;
        if (T* found = engine->FindComponent<T>()) {
            instance_ = engine::Handle<T>(found);
            return found;
        }
        engine::Node* node = engine->CreateNode(ObjectName());
        T* made = node->AddComponent<T>();
        instance_ = engine::Handle<T>(made);
        return made;
    }
    static T* GetInstance() { return Instance(); }
    static T* GetSingleton() { return Instance(); }

    // The base initialisation: keeps the object across scene loads. Subclasses that override call it.
    virtual void Initialize() { GetEngine().DontDestroyOnLoad(&GetNode()); }

    // The name of the object made on first access: the type's full name, "." between namespaces.
    static std::string ObjectName() {
        // Built by appending: std::string::replace here trips g++ 12's -Wrestrict false alarm at -O2.
        const std::string full = TypeName<T>();
        std::string name;
        name.reserve(full.size());
        for (std::size_t at = 0; at < full.size(); ++at) {
            if (full.compare(at, 2, "::") == 0) {
                name += '.';
                ++at;
            } else {
                name += full[at];
            }
        }
        return name;
    }

protected:
    SceneSingleton() = default;
    // Called when the one instance wakes (a duplicate never gets it).
    virtual void onAwake() {}

private:
    static T* Known() {
        T* known = instance_.Get();
        return known && !known->IsBeingDestroyed() ? known : nullptr;
    }

    void Awake() final {
        T* self = static_cast<T*>(this);
        if (T* known = Known(); known && known != self) {
            engine::Destroy(&GetNode());
            return;
        }
        instance_ = engine::Handle<T>(self);
        onAwake();
    }

    static inline engine::Handle<T> instance_;
    static inline std::recursive_mutex mutex_;
};
