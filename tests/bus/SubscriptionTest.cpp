// Subscriptions: a listener kept in one comes off its bus when the subscription goes, and only that one.
#include "bus/EventManager.h"
#include "bus/HUIEventManager.h"
#include "bus/Message.h"
#include "bus/Subscription.h"

#include <gtest/gtest.h>

#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <string>
#include <utility>
#include <vector>

namespace {

using UI::Message;
using UI::Subscription;

// Keys private to this file.
enum class SubKey { Main = 1 };

using Journal = std::vector<std::string>;

// Records its name before running the action, so a call shows in the journal even when the action
// releases this very listener.
struct Probe {
    Probe(Journal* journal, std::string name) : journal(journal), name(std::move(name)) {}
    Journal* journal;
    std::string name;
    std::function<void()> action;  // run when called, after recording
    void OnMessage(const std::any&) {
        journal->push_back(name);
        if (auto run = action) run();
    }
    Message::Listener Listener() { return {this, &Probe::OnMessage}; }
};

// An owner that keeps its listener as a member, as views do; the journal outlives it.
struct Owner {
    Owner(Journal* journal, std::string name) : probe(journal, std::move(name)) {
        listening = Message::AddListener(SubKey::Main, probe.Listener());
    }
    // Must stay declared before the subscription. Members are destroyed in reverse order, so the
    // listener comes off the bus while the probe it points to still exists.
    Probe probe;
    Subscription listening;
};

class MessageSubscription : public ::testing::Test {
protected:
    // Starting from an empty table is what allows these tests to expect a KeyCount of exactly 0
    // and not just an unchanged one.
    void SetUp() override { Message::ResetForTests(); }
    void TearDown() override { Message::ResetForTests(); }

    // Returns what a single send recorded and leaves the journal empty, so successive expectations
    // do not add up.
    Journal SendAndTake(SubKey key = SubKey::Main) {
        journal.clear();
        Message::Send(key);
        return std::exchange(journal, {});
    }

    Journal journal;
};

TEST_F(MessageSubscription, ListenerGoesWithItsSubscriptionAndTheEmptyKeyWithIt) {
    Probe a{&journal, "a"};
    {
        Subscription held = Message::AddListener(SubKey::Main, a.Listener());
        EXPECT_TRUE(held.Listening());
        EXPECT_EQ(SendAndTake(), Journal{"a"});
    }
    EXPECT_EQ(SendAndTake(), Journal{});
    EXPECT_EQ(Message::ListenerCount(SubKey::Main), 0u);
    EXPECT_EQ(Message::KeyCount(), 0u);
}

TEST_F(MessageSubscription, DroppedTokenLeavesTheListenerUntilRemoveListener) {
    Probe a{&journal, "a"};
    // The returned value is dropped at once and the listener stays: only a Subscription made from
    // it ties the listener to a lifetime.
    Message::AddListener(SubKey::Main, a.Listener());
    EXPECT_EQ(SendAndTake(), Journal{"a"});
    Message::RemoveListener(SubKey::Main, a.Listener());
    EXPECT_EQ(SendAndTake(), Journal{});
}

TEST_F(MessageSubscription, ReleaseTakesOffItsOwnRegistrationOnly) {
    Probe a{&journal, "a"};
    // Two equal registrations follow, of which only this one is held. Release has to go by
    // registration, since comparing listeners could not tell the two apart.
    Subscription first = Message::AddListener(SubKey::Main, a.Listener());
    Message::AddListener(SubKey::Main, a.Listener());  // the same listener again, not held
    EXPECT_EQ(SendAndTake(), (Journal{"a", "a"}));

    first.Release();
    EXPECT_FALSE(first.Listening());
    EXPECT_EQ(SendAndTake(), Journal{"a"});
    // The second, equal registration is still in the chain, so a repeated release that searched by
    // value would wrongly take it off.
    first.Release();  // twice is harmless
    EXPECT_EQ(SendAndTake(), Journal{"a"});
}

TEST_F(MessageSubscription, RemovedByValueFirstLeavesTheSubscriptionNothingToDo) {
    Probe a{&journal, "a"};
    Subscription held = Message::AddListener(SubKey::Main, a.Listener());
    // Removal by value takes off the held registration, and the subscription has to notice that it
    // has nothing left.
    Message::RemoveListener(SubKey::Main, a.Listener());
    EXPECT_FALSE(held.Listening());

    // Equal to the old listener but a different registration, so the stale subscription must leave
    // it alone.
    Message::AddListener(SubKey::Main, a.Listener());  // a new registration of the same listener
    held.Release();
    EXPECT_EQ(SendAndTake(), Journal{"a"});
}

TEST_F(MessageSubscription, MovedSubscriptionKeepsTheListenerAndAssigningOverReleases) {
    Probe a{&journal, "a"};
    Probe b{&journal, "b"};
    // The optional lets the moved-from subscription be destroyed on purpose while its successor
    // lives; its destructor must not take the listener along.
    std::optional<Subscription> source(Message::AddListener(SubKey::Main, a.Listener()));
    Subscription moved(std::move(*source));
    source.reset();
    EXPECT_EQ(SendAndTake(), Journal{"a"});

    moved = Message::AddListener(SubKey::Main, b.Listener());  // `a` goes, `b` is held now
    EXPECT_EQ(SendAndTake(), Journal{"b"});

    Subscription target;
    target = std::move(moved);
    EXPECT_FALSE(moved.Listening());
    moved.Release();  // empty after the move: nothing to take off
    EXPECT_EQ(SendAndTake(), Journal{"b"});
    // Source and destination are one object here, so an assignment that released its old listener
    // first would lose the one it is meant to keep.
    auto& alias = target;
    target = std::move(alias);  // onto itself: still held
    EXPECT_EQ(SendAndTake(), Journal{"b"});
}

TEST_F(MessageSubscription, ReleasedDuringASendIsNotCalledLaterInIt) {
    Probe first{&journal, "first"};
    Probe second{&journal, "second"};
    Subscription firstHeld = Message::AddListener(SubKey::Main, first.Listener());
    Subscription secondHeld = Message::AddListener(SubKey::Main, second.Listener());
    // The second listener is already due in the running send when it is released, and must still
    // be skipped.
    first.action = [&secondHeld] { secondHeld.Release(); };
    EXPECT_EQ(SendAndTake(), Journal{"first"});

    // A listener that releases itself is not called again.
    first.action = [&firstHeld] { firstHeld.Release(); };
    // The second listener was released in the send before, so only the first is left. It is called
    // once more, releases itself during that call, and the next send finds nobody.
    EXPECT_EQ(SendAndTake(), Journal{"first"});
    EXPECT_EQ(SendAndTake(), Journal{});
    EXPECT_EQ(Message::KeyCount(), 0u);
}

TEST_F(MessageSubscription, OwnerDestroyedDuringASendIsNotCalled) {
    Probe killer{&journal, "killer"};
    Subscription killerHeld = Message::AddListener(SubKey::Main, killer.Listener());
    auto victim = std::make_unique<Owner>(&journal, "victim");  // after the killer in the chain
    // Destroys the owner together with its probe in the middle of the send. Calling the victim
    // afterwards would run a method on a dead object, so the release in its destructor has to take
    // effect at once.
    killer.action = [&victim] { victim.reset(); };
    EXPECT_EQ(SendAndTake(), Journal{"killer"});
    // Only the killer's registration remains; the victim's went with its owner.
    EXPECT_EQ(Message::ListenerCount(SubKey::Main), 1u);
}

TEST_F(MessageSubscription, SubscriptionOutlivingATableResetDoesNothing) {
    Probe a{&journal, "a"};
    Subscription held = Message::AddListener(SubKey::Main, a.Listener());
    Message::ResetForTests();
    EXPECT_FALSE(held.Listening());
    // Registered after the reset, with the same key and listener; the old subscription must not
    // mistake it for its own.
    Message::AddListener(SubKey::Main, a.Listener());
    held.Release();
    EXPECT_EQ(SendAndTake(), Journal{"a"});
}

// ---- the indexed buses ----

template <class Bus>
class IndexedSubscription : public ::testing::Test {
protected:
    using Event = std::remove_cvref_t<decltype(Bus::Instance().GetUIEvent())>;
    using Handler = typename Bus::Handler;
    // Takes the enumeration from the type of the record's own id field, so the same enumerator
    // name resolves to the right type for either bus.
    static constexpr auto kId = decltype(Event::m_eventID)::UI_UPDATE_CUTOUT;

    // Has no constructor, so the tests fill it with braces in member order; the trailing {} leaves
    // the action empty, and an empty action is not run.
    struct Probe {
        Journal* journal;
        std::string name;
        std::function<void()> action;
        void OnEvent(const Event&) {
            journal->push_back(name);
            if (auto run = action) run();
        }
        // The handler keeps the address of this probe, so the probe must not move or die while it
        // is registered.
        Handler Listener() { return {this, &Probe::OnEvent}; }
    };

    void SetUp() override { Bus::ResetForTests(); }
    void TearDown() override { Bus::ResetForTests(); }

    Journal DispatchAndTake() {
        journal.clear();
        Bus::Instance().DispatchUIEvent(kId);
        // Hands the names over and leaves the journal empty for the next dispatch.
        return std::exchange(journal, {});
    }

    Journal journal;
};

using Buses = ::testing::Types<UI::EventManager, UI::HUIEventManager>;
// Runs each typed test below once per bus, with TypeParam naming the bus. The fixture is a
// dependent base there, which is why its members are reached through this-> or TestFixture::.
TYPED_TEST_SUITE(IndexedSubscription, Buses);

TYPED_TEST(IndexedSubscription, HandlerGoesWithItsSubscription) {
    typename TestFixture::Probe a{&this->journal, "a", {}};
    {
        Subscription held = TypeParam::Instance().AddUIEventListener(TestFixture::kId, a.Listener());
        EXPECT_TRUE(held.Listening());
        EXPECT_EQ(this->DispatchAndTake(), Journal{"a"});
    }
    EXPECT_EQ(this->DispatchAndTake(), Journal{});
    EXPECT_TRUE(TypeParam::Instance().HasUIEventListener(TestFixture::kId));  // the slot stays, as after a removal
}

TYPED_TEST(IndexedSubscription, AddingTheHandlerAgainMakesANewRegistration) {
    typename TestFixture::Probe a{&this->journal, "a", {}};
    Subscription first = TypeParam::Instance().AddUIEventListener(TestFixture::kId, a.Listener());
    Subscription second = TypeParam::Instance().AddUIEventListener(TestFixture::kId, a.Listener());
    EXPECT_FALSE(first.Listening());  // the bus took the earlier one off to keep the handler once
    // The first subscription's registration is gone, but an equal handler is still on the bus
    // under the second. Releasing the first must not touch it, so "a" is still called once.
    first.Release();
    EXPECT_EQ(this->DispatchAndTake(), Journal{"a"});
    second.Release();
    EXPECT_EQ(this->DispatchAndTake(), Journal{});
}

TYPED_TEST(IndexedSubscription, ReleasedDuringADispatchIsNotCalledLaterInIt) {
    typename TestFixture::Probe first{&this->journal, "first", {}};
    typename TestFixture::Probe second{&this->journal, "second", {}};
    Subscription firstHeld = TypeParam::Instance().AddUIEventListener(TestFixture::kId, first.Listener());
    Subscription secondHeld = TypeParam::Instance().AddUIEventListener(TestFixture::kId, second.Listener());
    first.action = [&secondHeld] { secondHeld.Release(); };
    EXPECT_EQ(this->DispatchAndTake(), Journal{"first"});
    // The release outlasts the dispatch it happened in. The action runs again here and releases an
    // already empty subscription, which does nothing.
    EXPECT_EQ(this->DispatchAndTake(), Journal{"first"});
}

TYPED_TEST(IndexedSubscription, SubscriptionOutlivingItsBusDoesNothing) {
    typename TestFixture::Probe a{&this->journal, "a", {}};
    Subscription held = TypeParam::Instance().AddUIEventListener(TestFixture::kId, a.Listener());
    TypeParam::ResetForTests();  // the bus goes first
    EXPECT_FALSE(held.Listening());
    held.Release();
    // Goes to the bus as it is after the reset. The old subscription was released just before, and
    // this handler must be called as if it had never existed.
    TypeParam::Instance().AddUIEventListener(TestFixture::kId, a.Listener());
    EXPECT_EQ(this->DispatchAndTake(), Journal{"a"});
}

TYPED_TEST(IndexedSubscription, IdOutOfRangeGivesATokenOfNothing) {
    typename TestFixture::Probe a{&this->journal, "a", {}};
    // Larger than the number of slots of either bus, so there is no chain the handler could join.
    const auto outside = static_cast<decltype(TestFixture::kId)>(999);
    Subscription held = TypeParam::Instance().AddUIEventListener(outside, a.Listener());
    EXPECT_FALSE(held.Listening());
    // Releasing a subscription that never held anything must be harmless too.
    held.Release();
}

}  // namespace
