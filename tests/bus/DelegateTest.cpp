/*
 * Exercises UI::Delegate with a std::any argument: when two delegates compare equal, what a call
 * reaches, and what an unbound one does. Target and Derived write member calls into a string list,
 * while the free functions raise the shared counter freeCalls, which has to be zeroed before it is
 * counted.
 */
#include "bus/Delegate.h"

#include <gtest/gtest.h>

#include <any>
#include <string>
#include <vector>

namespace {

using Listener = UI::Delegate<const std::any&>;

struct Target {
    std::vector<std::string> calls;
    // any_cast<int> throws std::bad_any_cast for other content, so this method may only be sent an
    // int; 7 is recorded as "payload:7".
    void OnPayload(const std::any& payload) { calls.push_back("payload:" + std::to_string(std::any_cast<int>(payload))); }
    void OnBare() { calls.push_back("bare"); }
    void OnConst(const std::any&) const {}
    virtual void OnVirtual(const std::any&) { calls.push_back("base"); }
    virtual ~Target() = default;
};

struct Derived : Target {
    void OnVirtual(const std::any&) override { calls.push_back("derived"); }
};

int freeCalls = 0;
void FreePayload(const std::any&) { ++freeCalls; }
void FreeBare() { ++freeCalls; }

TEST(Delegate, IdentityIsObjectAndMethod) {
    Target a, b;
    Derived d;
    // Kept in a variable so the table can hold two copies of one delegate, which compare equal,
    // next to two built from separate lambda expressions, which do not.
    auto lambda = Listener([](const std::any&) {});
    struct Case {
        const char* what;
        Listener left, right;
        bool equal;
    };
    const std::vector<Case> cases = {
        {"same object, same method, built twice", {&a, &Target::OnPayload}, {&a, &Target::OnPayload}, true},
        {"same object, other method", {&a, &Target::OnPayload}, {&a, &Target::OnBare}, false},
        {"other object, same method", {&a, &Target::OnPayload}, {&b, &Target::OnPayload}, false},
        {"const method built twice", {&a, &Target::OnConst}, {&a, &Target::OnConst}, true},
        {"derived object seen through its base", {&d, &Target::OnVirtual}, {static_cast<Target*>(&d), &Target::OnVirtual}, true},
        {"same free function", {&FreePayload}, {&FreePayload}, true},
        {"two free functions", {&FreePayload}, {&FreeBare}, false},
        {"copy of a lambda delegate", lambda, lambda, true},
        {"two delegates of equal lambdas", Listener([](const std::any&) {}), Listener([](const std::any&) {}), false},
        {"member vs free function", {&a, &Target::OnPayload}, {&FreePayload}, false},
        {"two empty delegates", {}, {}, true},
        {"empty vs bound", {}, {&a, &Target::OnPayload}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.left == c.right, c.equal) << c.what;
        // Equality has to hold both ways round, for instance for empty against bound and for bound
        // against empty.
        EXPECT_EQ(c.right == c.left, c.equal) << c.what << " (reversed)";
    }
}

TEST(Delegate, CallsTheTargetWithOrWithoutThePayload) {
    Derived d;
    // The counter lives as long as the process, so a count left by an earlier run would break the
    // expected 2.
    freeCalls = 0;
    Listener{&d, &Target::OnPayload}(std::any(7));
    Listener{&d, &Target::OnBare}(std::any(7));
    Listener{&d, &Target::OnVirtual}(std::any());  // virtual dispatch reaches the override
    Listener{&FreePayload}(std::any());
    Listener{&FreeBare}(std::any());
    int lambdaCalls = 0;
    Listener([&lambdaCalls] { ++lambdaCalls; })(std::any());
    EXPECT_EQ(d.calls, (std::vector<std::string>{"payload:7", "bare", "derived"}));
    EXPECT_EQ(freeCalls, 2);
    EXPECT_EQ(lambdaCalls, 1);
}

TEST(Delegate, EmptyAndNullTargetsDoNothing) {
    // A typed null pointer, so the object type can still be deduced alongside the method pointer.
    Target* none = nullptr;
    Listener empty;
    Listener unbound(none, &Target::OnPayload);
    EXPECT_FALSE(empty);
    EXPECT_FALSE(unbound);
    EXPECT_NO_THROW(empty(std::any(1)));
    // OnPayload would write to a vector through the null object, so the delegate must skip the
    // call.
    EXPECT_NO_THROW(unbound(std::any(1)));
}

}  // namespace
