// Flows: a step's callback lets the flow go on inside the call; a callback that is dropped, or that comes after
// the flow's owner is gone, ends the flow and frees what it held.
#include "core/Flow.h"

#include "engine/core/Engine.h"
#include "engine/core/Node.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

class Owner : public engine::Component {};

// What a flow did, and a sentinel that tells when its locals are freed.
struct Journal {
    std::vector<std::string> lines;
    std::weak_ptr<int> held;
};

// A flow of two steps, each waiting for a callback kept in `pending` until the test answers it.
core::Flow TwoSteps(Owner* owner, Journal* journal, std::function<void()>* pending) {
    const auto local = std::make_shared<int>(1);
    journal->held = local;
    journal->lines.push_back("first");
    core::Step first(owner, [&](core::Resume next) { *pending = next; });
    co_await first;
    journal->lines.push_back("second");
    core::Step second(owner, [&](core::Resume next) { *pending = next; });
    co_await second;
    journal->lines.push_back("done");
}

// A step answered at once does not wait.
core::Flow AnsweredAtOnce(Owner* owner, Journal* journal) {
    core::Step step(owner, [](core::Resume next) { next(); });
    co_await step;
    journal->lines.push_back("went on");
}

struct FlowTest : ::testing::Test {
    engine::Engine engine;
    Owner* owner = engine.CreateNode("owner")->AddComponent<Owner>();
    Journal journal;
    std::function<void()> pending;
};

TEST_F(FlowTest, GoesOnInsideTheCallbackAndEndsFreeingItsLocals) {
    TwoSteps(owner, &journal, &pending);
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"first"}));
    std::function<void()> answer = std::exchange(pending, nullptr);
    answer();
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"first", "second"})) << "no frame passed";
    answer();  // a second call of the same callback does nothing
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"first", "second"}));
    std::exchange(pending, nullptr)();
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"first", "second", "done"}));
    EXPECT_TRUE(journal.held.expired());

    AnsweredAtOnce(owner, &journal);
    EXPECT_EQ(journal.lines.back(), "went on");
}

TEST_F(FlowTest, ADroppedCallbackEndsTheFlow) {
    TwoSteps(owner, &journal, &pending);
    ASSERT_FALSE(journal.held.expired());
    pending = nullptr;
    EXPECT_TRUE(journal.held.expired());
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"first"}));
}

TEST_F(FlowTest, ACallbackAfterTheOwnerIsGoneEndsTheFlowWithoutGoingOn) {
    TwoSteps(owner, &journal, &pending);
    engine.Destroy(&owner->GetNode());
    engine.Step(1.0f / 60.0f);
    ASSERT_FALSE(journal.held.expired());
    std::exchange(pending, nullptr)();
    EXPECT_TRUE(journal.held.expired());
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"first"}));
}

}  // namespace
