#pragma once
// A callback that knows who it is, so that buses can remove it again.
//
// A std::function cannot be compared, yet every bus in the game removes listeners by value: a view
// registers {this, &GameView::OnGameRestart} when it enters and removes a listener built anew from the
// same object and method when it exits. So a Delegate carries an identity next to its call:
//   - bound member:  Delegate(object, &Class::Method)  -> identity (object, method); any two built from
//                    the same pair are equal, however and whenever they were built;
//   - free function: Delegate(&Function)               -> identity (function);
//   - any other callable (lambda, functor): explicit Delegate(callable) -> a fresh identity shared only by
//                    copies of that Delegate; keep the copy to remove it later.
// The method or function may take the argument or nothing; a result is dropped.
// A bound member holds a plain pointer: the owner removes its listeners before it is destroyed.

#include <any>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace UI {

template <class Arg>
class Delegate {
public:
    // An empty delegate: calling it does nothing; all empty delegates are equal.
    Delegate() = default;

    // Bound to `object` and its member function `method`. A null object gives a delegate that does nothing.
    template <class Object, class Method, class Class>
        requires std::is_function_v<Method> && std::is_base_of_v<Class, Object>
    Delegate(Object* object, Method Class::*method);

    // A free (or static member) function taking the argument or nothing.
    Delegate(void (*function)(Arg));
    Delegate(void (*function)());

    // Any other callable; the new delegate is equal only to its own copies.
    template <class Callable>
        requires(!std::is_same_v<std::remove_cvref_t<Callable>, Delegate> &&
                 !std::is_pointer_v<std::decay_t<Callable>> &&
                 (std::is_invocable_v<std::decay_t<Callable>&, Arg> || std::is_invocable_v<std::decay_t<Callable>&>))
    explicit Delegate(Callable&& callable) : token_(std::make_shared<const char>('\0')) {
        // Defined here: clang 14 matches no out-of-line definition of a constructor with this constraint.
        target_ = token_.get();
        using F = std::decay_t<Callable>;
        if constexpr (std::is_invocable_v<F&, Arg>) {
            call_ = std::forward<Callable>(callable);
        } else {
            call_ = [f = F(std::forward<Callable>(callable))](Arg) mutable { f(); };
        }
    }

    // Calls the target; exceptions from it pass through.
    void operator()(Arg arg) const {
        if (call_) call_(std::forward<Arg>(arg));
    }
    explicit operator bool() const { return static_cast<bool>(call_); }

    // Same target object and same method (or function, or the same callable's copies).
    friend bool operator==(const Delegate& a, const Delegate& b) {
        return a.target_ == b.target_ && a.method_.type() == b.method_.type() &&
               (!a.method_.has_value() || a.sameMethod_(a.method_, b.method_));
    }

private:
    template <class Pointer>
    static bool SameMethod(const std::any& a, const std::any& b) {
        return *std::any_cast<Pointer>(&a) == *std::any_cast<Pointer>(&b);
    }

    std::function<void(Arg)> call_;
    const void* target_ = nullptr;  // the bound object, or the token of a callable
    std::any method_;               // the member or function pointer; its type names the class and signature
    bool (*sameMethod_)(const std::any&, const std::any&) = nullptr;
    std::shared_ptr<const char> token_;  // keeps a callable's identity unique while copies live
};

template <class Arg>
template <class Object, class Method, class Class>
    requires std::is_function_v<Method> && std::is_base_of_v<Class, Object>
Delegate<Arg>::Delegate(Object* object, Method Class::*method)
    : method_(method), sameMethod_(&SameMethod<Method Class::*>) {
    using Pointer = Method Class::*;
    Class* self = object;
    target_ = self;
    if (self == nullptr || method == nullptr) return;
    if constexpr (std::is_invocable_v<Pointer, Class*, Arg>) {
        call_ = [self, method](Arg arg) { std::invoke(method, self, std::forward<Arg>(arg)); };
    } else {
        static_assert(std::is_invocable_v<Pointer, Class*>, "a listener method takes the payload or nothing");
        call_ = [self, method](Arg) { std::invoke(method, self); };
    }
}

template <class Arg>
Delegate<Arg>::Delegate(void (*function)(Arg))
    : method_(function), sameMethod_(&SameMethod<void (*)(Arg)>) {
    if (function != nullptr) call_ = function;
}

template <class Arg>
Delegate<Arg>::Delegate(void (*function)())
    : method_(function), sameMethod_(&SameMethod<void (*)()>) {
    if (function != nullptr) call_ = [function](Arg) { function(); };
}

}  // namespace UI
