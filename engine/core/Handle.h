#pragma once
// Weak references to engine objects (nodes, components, routines): a slot table with generations.
// A handle is two integers passed by value. It reads empty once its object has been freed, and a slot
// that is reused later never brings an old handle back. Main thread only.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <type_traits>

namespace engine {

class Node;
class Component;

// What a slot holds; a handle resolves only to the kind it was made for.
enum class HandleKind : std::uint8_t { None = 0, Node = 1, Component = 2, Routine = 3 };

struct HandleId {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;  // 0 is the empty handle

    constexpr bool IsNull() const { return generation == 0; }
    friend constexpr bool operator==(HandleId, HandleId) = default;
};

// The one slot table behind every handle. It is process-wide on purpose: engines come and go (tests make
// several), and a handle kept past its engine must still read empty rather than dangle.
class HandleTable {
public:
    // Gives `object` a fresh slot (or a freed one, with a new generation).
    static HandleId Allocate(HandleKind kind, void* object);
    // Frees the slot: every handle with this id reads empty from now on.
    static void Release(HandleId id);
    // The object of `id`, or nullptr when it is empty, stale or of another kind.
    static void* Resolve(HandleId id, HandleKind kind);
    // Objects alive in the table (for leak checks in tests).
    static std::size_t LiveCount();
};

namespace detail {
HandleId IdOf(const Node* node);
HandleId IdOf(const Component* component);
}  // namespace detail

// A weak, generation-checked reference to a node or a component of type T.
// Never dereference without checking: Get() answers nullptr once the object is gone.
template <typename T>
class Handle {
public:
    Handle() = default;
    // The handle of `object` (empty for nullptr).
    explicit Handle(const T* object) : id_(object ? detail::IdOf(object) : HandleId{}) {}
    // A handle to a derived type converts to a handle to its base.
    template <typename U>
        requires(std::is_convertible_v<U*, T*> && !std::is_same_v<U, T>)
    Handle(const Handle<U>& other) : id_(other.Id()) {}

    // The object, or nullptr when it has been freed (an object being destroyed is still there until the
    // end of the frame; ask its IsBeingDestroyed()).
    T* Get() const {
        if constexpr (std::is_base_of_v<Node, T>) {
            return static_cast<T*>(static_cast<Node*>(HandleTable::Resolve(id_, HandleKind::Node)));
        } else {
            static_assert(std::is_base_of_v<Component, T>, "Handle<T> needs a Node or a Component type");
            return static_cast<T*>(static_cast<Component*>(HandleTable::Resolve(id_, HandleKind::Component)));
        }
    }
    T* operator->() const { return Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    // True when the object exists and has not been asked to be destroyed.
    bool IsAlive() const {
        const T* object = Get();
        return object && !object->IsBeingDestroyed();
    }

    // The same object seen as U when it is one (checked now), else an empty handle.
    template <typename U>
    Handle<U> As() const {
        return Handle<U>(dynamic_cast<U*>(Get()));
    }

    void Reset() { id_ = {}; }
    HandleId Id() const { return id_; }
    bool IsNull() const { return id_.IsNull(); }
    friend bool operator==(const Handle& a, const Handle& b) { return a.id_ == b.id_; }

private:
    HandleId id_;
};

// Handle<T>(object) without spelling the type.
template <typename T>
Handle<T> HandleOf(T* object) {
    return Handle<std::remove_const_t<T>>(object);
}

}  // namespace engine

template <>
struct std::hash<engine::HandleId> {
    std::size_t operator()(engine::HandleId id) const noexcept {
        return std::hash<std::uint64_t>{}((std::uint64_t{id.generation} << 32) | id.index);
    }
};

template <typename T>
struct std::hash<engine::Handle<T>> {
    std::size_t operator()(const engine::Handle<T>& handle) const noexcept {
        return std::hash<engine::HandleId>{}(handle.Id());
    }
};
