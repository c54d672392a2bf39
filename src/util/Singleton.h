#pragma once
// Singleton bases for the game's managers: exactly one instance per type, made on first access.
//
//   class UIManager : public Singleton<UIManager> {
//       friend class Singleton<UIManager>;  // lets the base call the private constructor
//       UIManager() = default;
//   };
//   UIManager::Instance().Open(...);
//
//   SimpleSingleton<Settings>::GetSingleton();  // any type with a public parameterless constructor
//
// Creation is locked, so a first access from two threads still makes one instance.
// Instances live for the whole run and are never destroyed at exit: a manager's destructor must not
// run after a manager it talks to is already gone. Tests that need fresh state reset them (below).

#include "engine/core/Log.h"
#include "util/TypeName.h"

#include <atomic>
#include <cstdlib>
#include <mutex>

namespace util_detail {
// Test support: every created singleton registers its destroy function; newest first on reset.
void RegisterSingletonReset(void (*destroy)());
void UnregisterSingletonReset(void (*destroy)());

// The one instance of T, whichever base made it.
template <class T>
class SingletonStorage {
public:
    static T* Peek() { return instance_.load(std::memory_order_acquire); }

    // Returns the instance, making it with `make` when there is none. `destroy` frees it on a test reset.
    static T& Get(T* (*make)(), void (*destroy)(T*)) {
        if (T* existing = Peek()) return *existing;
        std::lock_guard lock(mutex_);
        if (T* existing = instance_.load(std::memory_order_relaxed)) return *existing;
        if (creating_) {
            // A constructor reaching for its own singleton would otherwise recurse or deadlock.
            engine::Log::Error("Singleton " + TypeName<T>() + " is used by its own constructor");
            std::abort();
        }
        creating_ = true;
        struct Done {
            ~Done() { creating_ = false; }
        } done;
        T* made = make();
        destroy_ = destroy;
        instance_.store(made, std::memory_order_release);
        RegisterSingletonReset(&Destroy);
        return *made;
    }

    static void Reset() {
        UnregisterSingletonReset(&Destroy);
        Destroy();
    }

private:
    static void Destroy() {
        T* old = nullptr;
        void (*destroy)(T*) = nullptr;
        {
            std::lock_guard lock(mutex_);
            old = instance_.exchange(nullptr, std::memory_order_acq_rel);
            destroy = destroy_;
        }
        // Outside the lock: the destructor may use other singletons, even this one's accessor again.
        if (old && destroy) destroy(old);
    }

    static inline std::atomic<T*> instance_{nullptr};
    static inline std::recursive_mutex mutex_;
    static inline bool creating_ = false;
    static inline void (*destroy_)(T*) = nullptr;
};
}  // namespace util_detail

// A plain object with one instance, made through T's parameterless constructor, which may be private
// when T befriends Singleton<T>.
template <class T>
class Singleton {
public:
    static T& Instance() { return Storage::Get(&Make, &Free); }
    static T& instance() { return Instance(); }
    static T& GetSingleton() { return Instance(); }
    // Makes the instance if none exists yet; either way returns the one instance.
    static T& Create() { return Instance(); }
    // True once the instance exists (asking does not make it).
    static bool Exists() { return Storage::Peek() != nullptr; }

    // Test only: destroys the instance so that the next access makes a fresh one.
    static void ResetForTests() { Storage::Reset(); }

protected:
    Singleton() = default;
    ~Singleton() = default;
    Singleton(const Singleton&) = delete;
    Singleton& operator=(const Singleton&) = delete;

private:
    using Storage = util_detail::SingletonStorage<T>;
    static T* Make() { return new T(); }
    static void Free(T* instance) { delete instance; }
};

// One instance of any type with a public parameterless constructor; no need to derive from it.
template <class T>
class SimpleSingleton {
public:
    static T& GetSingleton() { return Storage::Get(&Make, &Free); }
    static bool Exists() { return Storage::Peek() != nullptr; }
    // Test only: destroys the instance so that the next access makes a fresh one.
    static void ResetForTests() { Storage::Reset(); }

private:
    using Storage = util_detail::SingletonStorage<T>;
    static T* Make() { return new T(); }
    static void Free(T* instance) { delete instance; }
};

// Test only: destroys every instance made by Singleton<T> and SimpleSingleton<T>, newest first, so a test
// starts from nothing. Nothing may still hold a reference to one of them.
void ResetAllSingletonsForTests();
