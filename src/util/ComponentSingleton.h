#pragma once
// A component with one instance, made on demand on an object of its own that survives scene changes.
//
//   class ShakeUtils : public ComponentSingleton<ShakeUtils> { ... };   // public parameterless constructor
//   ShakeUtils::GetSingleton()->Vibrate();
//
// The object is named exactly after the type's short name ("MopubWrapper"): other code may address it by
// that name. Main thread only; answers nullptr without an engine, or while the game quits and none is left.

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "util/TypeName.h"

template <class T>
class ComponentSingleton : public engine::Component {
public:
    // The live instance, made (with its object, kept across scene changes) when it is missing or destroyed.
    static T* GetSingleton() {
        if (T* known = instance_.Get(); known && !known->IsBeingDestroyed()) return known;
        engine::Engine* engine = engine::Engine::Current();
        if (!engine || engine->IsQuitting()) return nullptr;
        engine::Node* node = engine->CreateNode(ShortTypeName<T>());
        engine->DontDestroyOnLoad(node);
        T* made = node->AddComponent<T>();
        instance_ = engine::Handle<T>(made);
        return made;
    }
    // The live instance if there is one; never makes it.
    static T* Existing() {
        T* known = instance_.Get();
        return known && !known->IsBeingDestroyed() ? known : nullptr;
    }

protected:
    ComponentSingleton() = default;
    // Called when the one instance wakes (a duplicate never gets it).
    virtual void onAwake() {}

private:
    void Awake() final {
        T* self = static_cast<T*>(this);
        if (T* known = Existing(); known && known != self) {
            // One instance per type: a second one removes itself and leaves its object alone.
            engine::Log::Warning("ComponentSingleton " + ShortTypeName<T>() + ": a second instance on '" +
                                 GetNode().Name() + "' is removed");
            engine::Destroy(this);
            return;
        }
        instance_ = engine::Handle<T>(self);
        onAwake();
    }

    static inline engine::Handle<T> instance_;
};
