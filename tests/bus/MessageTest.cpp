/*
 * Exercises the static Message bus, from registering and sending to removing, and then
 * MsgScoreUpdate, which sends through it. Probes register themselves under a key and write their
 * name into a Journal when called, so comparing the journal shows who was called and in which
 * order. The listener table is shared by the whole process, so the tests take off what they added
 * and compare key counts with the count at their start.
 */
#include "bus/Message.h"
#include "bus/MsgScoreUpdate.h"
#include "bus/MsgType.h"

#include <gtest/gtest.h>

#include <any>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

using UI::Message;
using UI::MsgSubType;
using UI::MsgType;

// Stands in for the backend's operations: another enumeration whose 13 must not reach MsgType 13.
enum class OPERATION { START_USER_ACCOUNT = 0, QUERY_REWARD = 13 };
// Keys private to this file, so tests do not see each other's listeners.
enum class TestKey { Order = 1, Drop, Rebuilt, Throw, Payload, During = 100 };

using Journal = std::vector<std::string>;

// Its listeners hold the address of the probe, so a probe has to stay in place and alive until
// they are off the bus, and so does the journal it points to.
struct Probe {
    Probe(Journal* journal, std::string name) : journal(journal), name(std::move(name)) {}
    Journal* journal;
    std::string name;
    std::function<void()> action;  // run when called, before recording
    void OnMessage(const std::any&) {
        if (auto run = action) run();  // a copy: the action may replace itself
        journal->push_back(name);
    }
    void OnThrow(const std::any&) {
        journal->push_back(name);
        throw std::runtime_error("listener failed");
    }
    // Builds a new delegate on each call. It still matches the registered one, because delegates
    // compare by object and method.
    Message::Listener Listener() { return {this, &Probe::OnMessage}; }
};

// Removes every listener `probes` left on `key`, so a failing test does not leak into the next.
void RemoveAll(UI::MessageKey key, std::vector<Probe*> probes) {
    // RemoveListener takes off one occurrence per call, so a probe registered several times needs
    // several rounds. Eight rounds clear up to eight registrations of each probe, and a removal
    // that finds nothing changes nothing.
    for (int round = 0; round < 8; ++round)
        for (Probe* p : probes) Message::RemoveListener(key, p->Listener());
}

TEST(Message, SendWithoutListenersDoesNothing) {
    const auto keys = Message::KeyCount();
    Message::Send(MsgType::BATTLE_NOTIFY);
    Message::Send(MsgType::BATTLE_NOTIFY, std::string("ignored"));
    Message::RemoveListener(MsgType::BATTLE_NOTIFY, Message::Listener([](const std::any&) {}));
    EXPECT_EQ(Message::KeyCount(), keys);  // neither sending nor removing creates a key
}

TEST(Message, KeysDifferByEnumerationTypeNotOnlyByNumber) {
    Journal journal;
    Probe state{&journal, "play-state"};
    Message::AddListener(MsgType::GAME_PLAY_STATE, state.Listener());
    // The rest proves something only while both enumerators have the same number, so the test
    // stops here if they drift apart.
    ASSERT_EQ(static_cast<int>(MsgType::GAME_PLAY_STATE), static_cast<int>(OPERATION::QUERY_REWARD));

    Message::Send(OPERATION::QUERY_REWARD);
    Message::Send(MsgSubType::CAMERA_LOADING_CLOSE);  // 13 as well
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(Message::ListenerCount(OPERATION::QUERY_REWARD), 0u);

    // Only the first argument picks the chain; the MsgSubType here is payload and is not looked up
    // as a key.
    Message::Send(MsgType::GAME_PLAY_STATE, MsgSubType::GAME_PAUSE);
    EXPECT_EQ(journal, Journal{"play-state"});
    Message::RemoveListener(MsgType::GAME_PLAY_STATE, state.Listener());
}

TEST(Message, PayloadReachesListenersAsSent) {
    std::vector<std::any> seen;
    // A lambda delegate equals only its own copies, so this one is kept in order to be removed
    // again further down.
    Message::Listener keep([&seen](const std::any& payload) { seen.push_back(payload); });
    Message::AddListener(TestKey::Payload, keep);
    Message::Send(TestKey::Payload, MsgSubType::GAME_RESUME);
    Message::Send(TestKey::Payload, true);
    Message::Send(TestKey::Payload);
    Message::Send(TestKey::Payload, nullptr);  // null is "no payload", as for a failed backend request
    Message::Send(TestKey::Payload, 0);        // a literal 0 is a number, not null
    Message::RemoveListener(TestKey::Payload, keep);

    // Stops here on a wrong count, since the checks below index up to seen[4].
    ASSERT_EQ(seen.size(), 5u);
    // any_cast asks for the exact type, so this also shows that the enumerator was not turned into
    // an int on the way.
    EXPECT_EQ(std::any_cast<MsgSubType>(seen[0]), MsgSubType::GAME_RESUME);
    EXPECT_EQ(std::any_cast<bool>(seen[1]), true);
    EXPECT_FALSE(seen[2].has_value());
    EXPECT_FALSE(seen[3].has_value());
    // A literal 0 also converts to a null pointer, so this pins that it arrives as an int holding
    // 0 and not as an empty payload.
    EXPECT_EQ(std::any_cast<int>(seen[4]), 0);
}

TEST(Message, CallsInOrderKeepsDuplicatesAndRemovesOneOccurrence) {
    Journal journal;
    Probe a{&journal, "A"}, b{&journal, "B"};
    Message::AddListener(TestKey::Order, a.Listener());
    Message::AddListener(TestKey::Order, b.Listener());
    Message::AddListener(TestKey::Order, a.Listener());
    Message::Send(TestKey::Order);
    EXPECT_EQ(journal, (Journal{"A", "B", "A"}));

    journal.clear();
    // The later A is the one to go: from A, B, A that leaves A, B, whereas taking the first would
    // leave B, A.
    Message::RemoveListener(TestKey::Order, a.Listener());
    Message::Send(TestKey::Order);
    EXPECT_EQ(journal, (Journal{"A", "B"}));  // one A left, and the order of the rest kept
    RemoveAll(TestKey::Order, {&a, &b});
}

TEST(Message, RemovingTheLastListenerDropsTheKey) {
    Journal journal;
    Probe a{&journal, "A"}, stranger{&journal, "stranger"};
    const auto keys = Message::KeyCount();
    Message::AddListener(TestKey::Drop, a.Listener());
    EXPECT_EQ(Message::KeyCount(), keys + 1);

    Message::RemoveListener(TestKey::Drop, stranger.Listener());  // not in the chain: nothing changes
    EXPECT_EQ(Message::ListenerCount(TestKey::Drop), 1u);

    Message::RemoveListener(TestKey::Drop, a.Listener());
    EXPECT_EQ(Message::KeyCount(), keys);
    // Sending to the dropped key must neither reach A nor fail.
    Message::Send(TestKey::Drop);
    EXPECT_TRUE(journal.empty());
}

TEST(Message, AListenerBuiltAnewFromTheSameObjectAndMethodRemovesTheEarlierOne) {
    Journal journal;
    Probe a{&journal, "A"}, other{&journal, "other"};
    Message::AddListener(TestKey::Rebuilt, {&a, &Probe::OnMessage});
    Message::AddListener(TestKey::Rebuilt, {&other, &Probe::OnMessage});
    Message::RemoveListener(TestKey::Rebuilt, {&a, &Probe::OnThrow});  // same object, other method: stays
    Message::RemoveListener(TestKey::Rebuilt, {&a, &Probe::OnMessage});
    Message::Send(TestKey::Rebuilt);
    EXPECT_EQ(journal, Journal{"other"});
    RemoveAll(TestKey::Rebuilt, {&a, &other});
}

TEST(Message, AnExceptionReachesTheSenderAndSkipsTheRestOfThatSend) {
    Journal journal;
    Probe a{&journal, "A"}, thrower{&journal, "thrower"}, c{&journal, "C"};
    Message::AddListener(TestKey::Throw, a.Listener());
    Message::AddListener(TestKey::Throw, {&thrower, &Probe::OnThrow});
    Message::AddListener(TestKey::Throw, c.Listener());

    // Send lets the listener's exception through to its caller. A has already run by then, the
    // thrower recorded itself before throwing, and C is never reached.
    EXPECT_THROW(Message::Send(TestKey::Throw), std::runtime_error);
    EXPECT_EQ(journal, (Journal{"A", "thrower"}));
    EXPECT_EQ(Message::ListenerCount(TestKey::Throw), 3u);  // the chain itself is untouched

    // The thrower was registered with OnThrow, so its Listener(), which is built on OnMessage,
    // would not match; the delegate has to name the same method.
    Message::RemoveListener(TestKey::Throw, {&thrower, &Probe::OnThrow});
    journal.clear();
    Message::Send(TestKey::Throw);
    EXPECT_EQ(journal, (Journal{"A", "C"}));
    RemoveAll(TestKey::Throw, {&a, &c});
}

// A calls its action first; B and C follow. Additions wait for the next send, removals take effect at once.
TEST(Message, ListenersMayChangeTheChainWhileTheyAreCalled) {
    // One way of changing the chain from inside A's call, with the journal expected from that send
    // and from a second one made without the action.
    struct Case {
        const char* what;
        std::function<void(UI::MessageKey, Probe& a, Probe& b, Probe& c, Probe& d)> action;
        Journal firstSend, secondSend;
    };
    const std::vector<Case> cases = {
        {"A listens once",
         [](UI::MessageKey k, Probe& a, Probe&, Probe&, Probe&) { Message::RemoveListener(k, a.Listener()); },
         {"A", "B", "C"}, {"B", "C"}},
        {"A removes B, who is still to come",
         [](UI::MessageKey k, Probe&, Probe& b, Probe&, Probe&) { Message::RemoveListener(k, b.Listener()); },
         {"A", "C"}, {"A", "C"}},
        {"A adds D",
         [](UI::MessageKey k, Probe&, Probe&, Probe&, Probe& d) { Message::AddListener(k, d.Listener()); },
         {"A", "B", "C"}, {"A", "B", "C", "D"}},
        {"A removes everyone, so the key goes during the send",
         [](UI::MessageKey k, Probe& a, Probe& b, Probe& c, Probe&) {
             // A is still running when its own registration and the key disappear. The send must
             // survive that: A records itself afterwards, B and C are not called, and the second
             // send finds no listeners.
             for (Probe* p : {&a, &b, &c}) Message::RemoveListener(k, p->Listener());
         },
         {"A"}, {}},
        {"A sends the same key again, once",
         [](UI::MessageKey k, Probe& a, Probe&, Probe&, Probe&) {
             // Cleared before sending again, or A would send without end. The inner send runs to
             // its end before the outer A records itself, which gives A, B, C from the inner send
             // and then A, B, C from the outer one.
             a.action = nullptr;
             Message::Send(k);
         },
         {"A", "B", "C", "A", "B", "C"}, {"A", "B", "C"}},
    };
    int index = 0;
    for (const auto& c : cases) {
        // Each case gets its own key, from 100 for the first to 104 for the fifth, so listeners
        // left by a failed case cannot show up in the next.
        const UI::MessageKey key = static_cast<TestKey>(static_cast<int>(TestKey::During) + index++);
        Journal journal;
        Probe a{&journal, "A"}, b{&journal, "B"}, pc{&journal, "C"}, d{&journal, "D"};
        // Captures the probes and the key by reference, which is sound because the action runs
        // only within this pass of the loop.
        a.action = [&] { c.action(key, a, b, pc, d); };
        for (Probe* p : {&a, &b, &pc}) Message::AddListener(key, p->Listener());

        Message::Send(key);
        EXPECT_EQ(journal, c.firstSend) << c.what;
        journal.clear();
        // The second send must show what the first left in the chain, without changing it once
        // more.
        a.action = nullptr;
        Message::Send(key);
        EXPECT_EQ(journal, c.secondSend) << c.what;
        // D is listed in each case although only one adds it; removing an absent listener does
        // nothing.
        RemoveAll(key, {&a, &b, &pc, &d});
        EXPECT_EQ(Message::ListenerCount(key), 0u) << c.what;
    }
}

TEST(MsgScoreUpdate, SendsTheSharedInstanceWithItsNewValues) {
    const UI::MsgScoreUpdate* seen = nullptr;
    // The payload is a pointer and not a copy of the message, and any_cast needs precisely the
    // type MsgScoreUpdate*.
    Message::Listener keep([&seen](const std::any& payload) { seen = std::any_cast<UI::MsgScoreUpdate*>(payload); });
    Message::AddListener(MsgType::ShowScoreEffect, keep);
    UI::MsgScoreUpdate::Send(64, engine::Color::Black(), {12.0f, -3.5f});
    Message::RemoveListener(MsgType::ShowScoreEffect, keep);

    // Stops before the reads below, which would go through a null pointer if the listener had not
    // been called.
    ASSERT_EQ(seen, &UI::MsgScoreUpdate::inst());
    EXPECT_EQ(seen->addScore, 64);
    EXPECT_EQ(seen->color, engine::Color::Black());
    // Exact comparison works here because 12 and -3.5 have exact binary forms.
    EXPECT_EQ(seen->fromPos, (engine::Vector2{12.0f, -3.5f}));
}

}  // namespace
