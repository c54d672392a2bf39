// Both indexed UI event buses run the same machine; every test runs on each of them.
#include "bus/EventManager.h"
#include "bus/HUIEventManager.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

using namespace UI;

// Per-bus constants for the tests below. The general template has no body, so adding a bus to the
// list without its own specialization fails to compile.
template <class Bus>
struct Ids;
template <>
struct Ids<EventManager> {
    static constexpr auto kCutout = EventID::UI_UPDATE_CUTOUT;
    static constexpr auto kOther = EventID::UI_OnLoad_GameScene;
    // Has to match MAX_Tag of the bus's enumeration, which the out-of-range test compares; adding
    // an event id means changing this number as well.
    static constexpr int kSlots = 17;
};
template <>
struct Ids<HUIEventManager> {
    static constexpr auto kCutout = enUIEventID::UI_UPDATE_CUTOUT;
    static constexpr auto kOther = enUIEventID::UI_OnLoad_GameScene;
    static constexpr int kSlots = 34;
};

// Resets the bus before and after each test, so that the pool sizes and the slots seen as empty
// depend on that test alone. Probes note the name, text and address of each record they are
// handed.
template <class Bus>
class UIEventBus : public ::testing::Test {
protected:
    using Id = typename Bus::Id;
    using Event = std::remove_cvref_t<decltype(Bus::Instance().GetUIEvent())>;
    using Params = typename Bus::Params;
    using Handler = typename Bus::Handler;

    // Records what it saw of each record it was handed.
    struct Probe {
        Probe(std::vector<std::string>* journal, std::string name) : journal(journal), name(std::move(name)) {}
        std::vector<std::string>* journal;
        std::string name;
        std::function<void(const Event&)> action;
        std::vector<std::string> params;  // str_param1 as seen
        std::vector<const Event*> records;
        void OnEvent(const Event& e) {
            journal->push_back(name);
            // Copies the text during the call, since a pooled record is reused and may carry other
            // parameters by the time the test looks.
            params.push_back(e.m_eventParams.str_param1);
            // Tests read through these addresses after the dispatch and after the pool has grown,
            // so records must not move in memory.
            records.push_back(&e);
            // A record counts as taken for as long as handlers run; otherwise a nested dispatch
            // could pick it up and overwrite it.
            EXPECT_TRUE(e.m_inUse);
            if (auto run = action) run(e);
        }
        void OnThrow(const Event&) {
            journal->push_back(name);
            throw std::runtime_error("cut-out band missing");
        }
        // An int is not derived from std::exception, so only a handler that catches everything can
        // stop it. Nothing is written to the journal here.
        void OnThrowAnything(const Event&) { throw 42; }
        Handler Listener() { return {this, &Probe::OnEvent}; }
    };

    void SetUp() override { Bus::ResetForTests(); }
    void TearDown() override { Bus::ResetForTests(); }

    static Bus& bus() { return Bus::Instance(); }
    // Sets the first string only; the other parameters keep the values a new Params starts with.
    static Params WithText(const char* text) {
        Params p;
        p.str_param1 = text;
        return p;
    }

    std::vector<std::string> journal;
};

using Buses = ::testing::Types<EventManager, HUIEventManager>;
TYPED_TEST_SUITE(UIEventBus, Buses);

TYPED_TEST(UIEventBus, AHandlerRegisteredTwiceIsCalledOnce) {
    const auto id = Ids<TypeParam>::kCutout;
    typename TestFixture::Probe a{&this->journal, "A"}, b{&this->journal, "B"};
    this->bus().AddUIEventListener(id, a.Listener());
    this->bus().AddUIEventListener(id, b.Listener());
    // Registering takes the equal earlier entry out before appending, so A, B becomes B, A and A
    // runs once.
    this->bus().AddUIEventListener(id, {&a, &TestFixture::Probe::OnEvent});  // rebuilt: moves A to the end
    this->bus().DispatchUIEvent(id);
    EXPECT_EQ(this->journal, (std::vector<std::string>{"B", "A"}));
}

TYPED_TEST(UIEventBus, HasUIEventListenerStaysTrueOnceRegistered) {
    const auto id = Ids<TypeParam>::kCutout;
    typename TestFixture::Probe a{&this->journal, "A"};
    EXPECT_FALSE(this->bus().HasUIEventListener(id));
    this->bus().RemoveUIEventListener(id, a.Listener());  // no chain yet: nothing to do
    EXPECT_FALSE(this->bus().HasUIEventListener(id));

    this->bus().AddUIEventListener(id, a.Listener());
    EXPECT_TRUE(this->bus().HasUIEventListener(id));
    // Slots are separate: registering under one id leaves the other without a chain.
    EXPECT_FALSE(this->bus().HasUIEventListener(Ids<TypeParam>::kOther));

    this->bus().RemoveUIEventListener(id, a.Listener());
    EXPECT_TRUE(this->bus().HasUIEventListener(id));  // the do-nothing handler keeps the slot
    this->bus().DispatchUIEvent(id);
    EXPECT_TRUE(this->journal.empty());
}

TYPED_TEST(UIEventBus, APooledRecordKeepsItsLastParametersUntilNewOnesAreCopiedIn) {
    const auto id = Ids<TypeParam>::kCutout;
    typename TestFixture::Probe a{&this->journal, "A"};
    this->bus().AddUIEventListener(id, a.Listener());

    this->bus().DispatchUIEvent(id, TestFixture::WithText("first"));
    this->bus().DispatchUIEvent(id);  // no parameters: the reused record still carries "first"
    this->bus().DispatchUIEvent(id, TestFixture::WithText("second"));
    EXPECT_EQ(a.params, (std::vector<std::string>{"first", "first", "second"}));
    EXPECT_EQ(this->bus().PoolSize(), 1u);

    auto& record = this->bus().GetUIEvent();  // free again, cleared, parameters left as they were
    // The three dispatches ran one after another, so each found the same single record free again.
    EXPECT_EQ(&record, a.records.back());
    // Asking for a record does not mark it as taken; the flag is set for the time of a dispatch.
    EXPECT_FALSE(record.m_inUse);
    EXPECT_EQ(static_cast<int>(record.m_eventID), 0);
    EXPECT_EQ(record.m_eventParams.str_param1, "second");
}

TYPED_TEST(UIEventBus, ARecordFilledByTheCallerIsDispatchedAndCleared) {
    const auto id = Ids<TypeParam>::kCutout;
    typename TestFixture::Probe a{&this->journal, "A"};
    this->bus().AddUIEventListener(id, a.Listener());

    auto& record = this->bus().GetUIEvent();
    record.m_eventID = id;
    record.m_eventParams.str_param1 = "filled";
    record.m_eventParams.cutoutConfig_param1 = CutoutConfig::SHOP_CUTOUTCONFIG;
    this->bus().DispatchUIEvent(record);
    EXPECT_EQ(a.params, std::vector<std::string>{"filled"});
    // The handler gets the caller's own record and not a copy, as the equal address shows.
    EXPECT_EQ(a.records, std::vector<const typename TestFixture::Event*>{&record});
    EXPECT_FALSE(record.m_inUse);
}

TYPED_TEST(UIEventBus, ANestedDispatchTakesAnotherRecord) {
    const auto outer = Ids<TypeParam>::kCutout;
    const auto inner = Ids<TypeParam>::kOther;
    // The outer dispatch holds one record and the six inner ones one each, all at the same time,
    // so the pool ends with 6 + 1 = 7 records.
    constexpr int kDepth = 6;  // deep enough to grow the pool while outer records are in use
    int depth = 0;
    std::vector<std::string> idsSeenAfterNesting;
    typename TestFixture::Probe o{&this->journal, "outer"}, i{&this->journal, "inner"};
    o.action = [&](const auto& record) {
        this->bus().DispatchUIEvent(inner, TestFixture::WithText("from outer"));
        // The inner dispatch must not have touched the record we hold.
        EXPECT_EQ(record.m_eventID, outer);
        EXPECT_EQ(record.m_eventParams.str_param1, "outer params");
    };
    i.action = [&](const auto& record) {
        // Counts before comparing: the calls see depths 1 to 6, the first five dispatch again and
        // the sixth stops, which makes six inner calls in all.
        if (++depth < kDepth) this->bus().DispatchUIEvent(inner, TestFixture::WithText("from outer"));
        // Checked on the way back out, when the deeper dispatches have finished and cleared their
        // own records.
        EXPECT_EQ(record.m_eventID, inner);
    };
    this->bus().AddUIEventListener(outer, o.Listener());
    this->bus().AddUIEventListener(inner, i.Listener());

    this->bus().DispatchUIEvent(outer, TestFixture::WithText("outer params"));
    EXPECT_EQ(this->bus().PoolSize(), static_cast<std::size_t>(kDepth + 1));
    // Stops here if the calls did not happen, because the lines below read the first entry of both
    // lists.
    ASSERT_EQ(i.records.size(), static_cast<std::size_t>(kDepth));
    EXPECT_NE(o.records[0], i.records[0]);
    for (const auto* record : i.records) EXPECT_FALSE(record->m_inUse);  // every record went back
    EXPECT_FALSE(o.records[0]->m_inUse);
}

TYPED_TEST(UIEventBus, AThrowingHandlerIsLoggedOnceAndSkipsTheRestOfItsChain) {
    const auto id = Ids<TypeParam>::kCutout;
    typename TestFixture::Probe a{&this->journal, "A"}, thrower{&this->journal, "thrower"}, c{&this->journal, "C"};
    this->bus().AddUIEventListener(id, a.Listener());
    this->bus().AddUIEventListener(id, {&thrower, &TestFixture::Probe::OnThrow});
    this->bus().AddUIEventListener(id, c.Listener());

    // Created after the handlers are registered, so the single line expected below comes from the
    // dispatch.
    engine::LogCapture log;
    // Unlike Message::Send, which passes a listener's exception on to the sender, this dispatch
    // ends the chain, logs the failure and returns normally.
    EXPECT_NO_THROW(this->bus().DispatchUIEvent(id));
    EXPECT_EQ(this->journal, (std::vector<std::string>{"A", "thrower"}));
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].level, engine::LogLevel::Error);
    // The line carries the name of the event id followed by the what() text of the exception.
    EXPECT_EQ(log.Lines()[0].text, "dispatchUIEvent failure:UI_UPDATE_CUTOUT    cut-out band missing");

    auto& record = this->bus().GetUIEvent();  // back in the pool
    // Still one record: the failed dispatch gave its record back, so no second one was needed.
    EXPECT_EQ(this->bus().PoolSize(), 1u);
    EXPECT_FALSE(record.m_inUse);
    EXPECT_EQ(static_cast<int>(record.m_eventID), 0);

    // Anything thrown is caught too, and the bus keeps working.
    this->bus().RemoveUIEventListener(id, {&thrower, &TestFixture::Probe::OnThrow});
    // Registered anew, the thrower now comes after C, which is why both A and C are called this
    // time before the chain breaks off.
    this->bus().AddUIEventListener(id, {&thrower, &TestFixture::Probe::OnThrowAnything});
    this->journal.clear();
    log.Clear();
    this->bus().DispatchUIEvent(id);
    EXPECT_EQ(this->journal, (std::vector<std::string>{"A", "C"}));
    // A thrown int has no text to offer, so the expected line stops after the event name.
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "dispatchUIEvent failure:UI_UPDATE_CUTOUT    "), 1u);
}

TYPED_TEST(UIEventBus, AnIdOutsideTheSlotsIsLoggedAndIgnored) {
    using Id = typename TestFixture::Id;
    typename TestFixture::Probe a{&this->journal, "A"};
    // The ways of handing an id to the bus, wrapped to take just the id, so each can be tried with
    // each bad value.
    const std::vector<std::pair<const char*, std::function<void(Id)>>> operations = {
        {"add", [&](Id id) { this->bus().AddUIEventListener(id, a.Listener()); }},
        {"remove", [&](Id id) { this->bus().RemoveUIEventListener(id, a.Listener()); }},
        {"has", [&](Id id) { EXPECT_FALSE(this->bus().HasUIEventListener(id)); }},
        {"dispatch", [&](Id id) { this->bus().DispatchUIEvent(id); }},
        {"dispatch with params", [&](Id id) { this->bus().DispatchUIEvent(id, TestFixture::WithText("x")); }},
        {"dispatch a record",
         [&](Id id) {
             // The bad id reaches the bus inside a record here. Nothing is called, yet the record
             // must end up free again.
             auto& record = this->bus().GetUIEvent();
             record.m_eventID = id;
             this->bus().DispatchUIEvent(record);
             EXPECT_FALSE(record.m_inUse);
         }},
    };
    // MAX_Tag is the first value past the slots, -1 lies below them and 1000 far above, so both
    // ends of the range check are covered.
    for (const Id id : {Id::MAX_Tag, static_cast<Id>(-1), static_cast<Id>(1000)}) {
        for (const auto& [what, operation] : operations) {
            // A fresh capture for each operation, so the count of 1 means one line per call and
            // not a running total.
            engine::LogCapture log;
            operation(id);
            EXPECT_EQ(log.Count(engine::LogLevel::Error, "event id out of range: " + std::to_string(static_cast<int>(id))), 1u)
                << what << " " << static_cast<int>(id);
        }
    }
    // Valid ids therefore run from 0 to MAX_Tag - 1: 0 to 16 for the one bus and 0 to 33 for the
    // other.
    EXPECT_EQ(static_cast<int>(Id::MAX_Tag), Ids<TypeParam>::kSlots);
    EXPECT_TRUE(this->journal.empty());
    // Dispatching by a bad id has to be refused before a record is taken, or the pool could have
    // grown further.
    EXPECT_LE(this->bus().PoolSize(), 1u);  // only the caller-filled record
}

TYPED_TEST(UIEventBus, TheUntypedThreeArgumentFormIsNotImplemented) {
    // Passing std::any for the id picks the untyped overload, which throws to its caller instead
    // of logging like the range checks.
    EXPECT_THROW(this->bus().AddUIEventListener(std::any(1), std::any(), std::any()), std::logic_error);
}

TEST(UIEventIds, NamesFollowTheEnumerations) {
    EXPECT_EQ(ToString(EventID::UI_UPDATE_CUTOUT), "UI_UPDATE_CUTOUT");
    EXPECT_EQ(ToString(EventID::MAX_Tag), "MAX_Tag");
    EXPECT_EQ(ToString(enUIEventID::UI_UPDATE_CUTOUT), "UI_UPDATE_CUTOUT");
    EXPECT_EQ(ToString(enUIEventID::Data_UnLockSection), "Data_UnLockSection");
    // A value without an enumerator comes back as its number, so logging an unknown id still gives
    // readable text.
    EXPECT_EQ(ToString(static_cast<enUIEventID>(99)), "99");
}

}  // namespace
