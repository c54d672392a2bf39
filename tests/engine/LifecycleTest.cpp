// Component lifecycle order, deferred destruction and weak handles, through a bare engine stepped by hand.
#include "EngineTestSupport.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>

namespace {

using enginetest::Journal;
using enginetest::Recorder;
using enginetest::kDt;

struct LifecycleTest : ::testing::Test {
    // Take() returns the entries made since the last call and empties the journal, so each
    // expectation covers just the steps before it.
    Journal journal;  // outlives the engine, whose teardown still writes to it
    engine::Engine engine;

    // parent (p1, p2) with child (c); built inactive so that activation shows the whole order at once.
    engine::Node* BuildFamily() {
        engine::Node* parent = engine.CreateNode("parent");
        // Must come before the components are added: on an active node they would awake one by one
        // as they are added.
        parent->SetActive(false);
        parent->AddComponent<Recorder>(journal, "p1");
        parent->AddComponent<Recorder>(journal, "p2");
        parent->CreateChild("child")->AddComponent<Recorder>(journal, "c");
        return parent;
    }
};

TEST_F(LifecycleTest, ParentsComeAliveFirstAndStopLast) {
    engine::Node* parent = BuildFamily();
    EXPECT_EQ(journal.Take(), "") << "nothing is told while the node is inactive";

    parent->SetActive(true);
    // Activation goes node by node from the parent down, and each component gets Awake and
    // OnEnable together before the next one gets its Awake.
    EXPECT_EQ(journal.Take(), "p1.Awake p1.OnEnable p2.Awake p2.OnEnable c.Awake c.OnEnable");

    engine.Step(kDt);
    // Within a frame the calls go in passes over the whole tree: all Starts, then all Updates,
    // then all LateUpdates.
    EXPECT_EQ(journal.Take(),
              "p1.Start p2.Start c.Start p1.Update p2.Update c.Update p1.LateUpdate p2.LateUpdate c.LateUpdate");

    parent->SetActive(false);
    // Children stop before their parent, but components of one node keep the order in which they
    // were added, so p1 still precedes p2.
    EXPECT_EQ(journal.Take(), "c.OnDisable p1.OnDisable p2.OnDisable");
    engine.Step(kDt);
    EXPECT_EQ(journal.Take(), "") << "inactive components are not updated";

    parent->SetActive(true);
    EXPECT_EQ(journal.Take(), "p1.OnEnable p2.OnEnable c.OnEnable") << "Awake and Start come only once";
    engine.Step(kDt);
    EXPECT_EQ(journal.Take(), "p1.Update p2.Update c.Update p1.LateUpdate p2.LateUpdate c.LateUpdate");

    engine::Destroy(parent);
    EXPECT_EQ(journal.Take(), "c.OnDisable p1.OnDisable p2.OnDisable") << "disabled at once";
    engine.Step(kDt);
    EXPECT_EQ(journal.Take(), "c.OnDestroy p1.OnDestroy p2.OnDestroy") << "destroyed children first, at frame end";
}

TEST_F(LifecycleTest, DisabledComponentAwakesButWaitsForEnableToStart) {
    engine::Node* node = engine.CreateNode("node");
    node->SetActive(false);
    auto* recorder = node->AddComponent<Recorder>(journal, "r");
    // The node is inactive, so the component was not yet enabled and disabling it logs no
    // OnDisable.
    recorder->SetEnabled(false);
    node->SetActive(true);
    // Awake depends on the node being active, OnEnable on the component being enabled as well.
    EXPECT_EQ(journal.Take(), "r.Awake");
    engine.Step(kDt);
    EXPECT_EQ(journal.Take(), "");

    recorder->SetEnabled(true);
    // OnEnable comes inside the SetEnabled call; the Start still owed waits for the next step.
    EXPECT_EQ(journal.Take(), "r.OnEnable");
    engine.Step(kDt);
    EXPECT_EQ(journal.Take(), "r.Start r.Update r.LateUpdate");
    recorder->SetEnabled(false);
    EXPECT_EQ(journal.Take(), "r.OnDisable");
}

TEST_F(LifecycleTest, ComponentThatNeverAwokeGetsNoDestroyNotice) {
    engine::Node* node = engine.CreateNode("sleeper");
    node->SetActive(false);
    node->AddComponent<Recorder>(journal, "r");
    engine::Destroy(node);
    engine.Step(kDt);
    // Activation would have brought Awake and OnEnable; without them there is no OnDisable or
    // OnDestroy to answer them, though the node itself is removed.
    EXPECT_EQ(journal.Take(), "");
    EXPECT_EQ(engine.SceneRoot().ChildCount(), 0u);
}

TEST_F(LifecycleTest, ComponentsMadeDuringAFrameStartInTheNextOne) {
    engine::Node* node = engine.CreateNode("maker");
    auto* maker = node->AddComponent<Recorder>(journal, "m");
    engine.Step(kDt);
    // Discards the entries of the first frame, so that m has already started when the frame under
    // test begins.
    journal.Take();

    maker->onUpdate = [this](Recorder& self) {
        self.onUpdate = nullptr;
        self.GetNode().CreateChild("made")->AddComponent<Recorder>(journal, "n");
    };
    engine.Step(kDt);
    // Awake and OnEnable run inside AddComponent, in the middle of m's Update, while the frame's
    // remaining passes leave n out.
    EXPECT_EQ(journal.Take(), "m.Update n.Awake n.OnEnable m.LateUpdate") << "no Start, Update or LateUpdate yet";
    engine.Step(kDt);
    // The Start pass precedes every Update, so n starts before m updates although m is the older
    // one.
    EXPECT_EQ(journal.Take(), "n.Start m.Update n.Update m.LateUpdate n.LateUpdate");
}

TEST_F(LifecycleTest, DestroyedObjectStaysUntilTheEndOfTheFrame) {
    engine::Node* victim = engine.CreateNode("victim");
    victim->CreateChild("inner");
    // With false, the recorder leaves its Start, Update and LateUpdate out of the journal, so the
    // expectations show only the events of interest.
    auto* recorder = victim->AddComponent<Recorder>(journal, "v", false);
    engine::Node* killer = engine.CreateNode("killer");
    auto* trigger = killer->AddComponent<Recorder>(journal, "k", false);
    // The handles are taken now because searches no longer find the objects once they are marked.
    // They are made in three ways: by the node, by HandleOf with the derived type, and from a
    // plain pointer.
    const engine::Handle<engine::Node> victimHandle = victim->GetHandle();
    const engine::Handle<Recorder> recorderHandle = engine::HandleOf(recorder);
    engine::Handle<engine::Node> innerHandle(victim->Find("inner"));

    engine.Step(kDt);
    journal.Take();
    trigger->onUpdate = [victim](Recorder& self) {
        self.onUpdate = nullptr;
        engine::Destroy(victim);
    };
    bool seenInLateUpdate = false;
    // Runs after the Update in which the victim is destroyed and before the frame's end, the only
    // span where it is marked but still exists.
    const auto hook = engine.AddFrameHook(engine::FramePhase::LateUpdate, [&] {
        // Get() and the conversion to bool still answer for a marked object, while IsAlive()
        // already says no. The mark also reaches the child node and the component, though only the
        // victim was passed to Destroy.
        seenInLateUpdate = victimHandle.Get() == victim && victim->IsBeingDestroyed() && !victimHandle.IsAlive() &&
                           innerHandle->IsBeingDestroyed() && recorderHandle && recorder->IsBeingDestroyed() &&
                           !recorder->IsActiveAndEnabled() && engine.Find("victim") == nullptr &&
                           engine.FindComponent<Recorder>() == trigger;
    });
    engine.Step(kDt);
    // The hook captures locals of this test by reference, and the engine belongs to the fixture
    // and outlives them.
    engine.RemoveFrameHook(hook);

    EXPECT_TRUE(seenInLateUpdate) << "still there, marked, and invisible to searches until the frame ends";
    EXPECT_EQ(journal.Take(), "v.OnDisable v.OnDestroy");
    EXPECT_FALSE(victimHandle);
    EXPECT_FALSE(innerHandle);
    EXPECT_FALSE(recorderHandle);
    // Only the killer is left.
    EXPECT_EQ(engine.SceneRoot().ChildCount(), 1u);
}

TEST_F(LifecycleTest, DestroyingOneComponentLeavesTheNode) {
    engine::Node* node = engine.CreateNode("node");
    auto* first = node->AddComponent<Recorder>(journal, "a", false);
    auto* second = node->AddComponent<Recorder>(journal, "b", false);
    journal.Take();
    engine::Destroy(first);
    engine::Destroy(first);  // twice is once
    EXPECT_EQ(node->GetComponent<Recorder>(), second) << "a component being destroyed is skipped by searches";
    engine.Step(kDt);
    // One OnDisable and one OnDestroy for two Destroy calls: the second call finds the component
    // already marked.
    EXPECT_EQ(journal.Take(), "a.OnDisable a.OnDestroy");
    EXPECT_EQ(node->ComponentCount(), 1u);
    EXPECT_TRUE(second->IsActiveAndEnabled());
}

TEST_F(LifecycleTest, StaleHandlesStayEmptyWhenSlotsAreReused) {
    engine::Node* first = engine.CreateNode("first");
    auto* firstComponent = first->AddComponent<Recorder>(journal, "f", false);
    const engine::Handle<engine::Node> oldNode = first->GetHandle();
    const engine::Handle<engine::Component> oldComponent = firstComponent->GetHandle();
    engine::Destroy(first);
    engine.Step(kDt);
    // The slots must have been freed before the new objects are made, or there would be nothing to
    // reuse.
    ASSERT_FALSE(oldNode);
    ASSERT_FALSE(oldComponent);

    // The freed slots go to the next objects made; the old handles must not see them.
    engine::Node* second = engine.CreateNode("second");
    auto* secondComponent = second->AddComponent<Recorder>(journal, "s", false);
    const engine::Handle<engine::Node> newNode = second->GetHandle();
    const engine::Handle<engine::Component> newComponent = secondComponent->GetHandle();
    // This relies on nothing else being created between the Step and these two objects.
    EXPECT_EQ(newNode.Id().index, oldNode.Id().index) << "the test needs the slot to be reused";
    EXPECT_EQ(newComponent.Id().index, oldComponent.Id().index);
    EXPECT_EQ(oldNode.Get(), nullptr);
    EXPECT_EQ(oldComponent.Get(), nullptr);
    EXPECT_EQ(newNode.Get(), second);
    EXPECT_EQ(newComponent.Get(), secondComponent);
    // The slot index is equal but the handles are not, so an id carries more than its index, and
    // that is what keeps old handles empty.
    EXPECT_FALSE(oldNode == newNode);
}

TEST_F(LifecycleTest, HandlesConvertAndCheckTheirKind) {
    engine::Node* node = engine.CreateNode("node");
    auto* recorder = node->AddComponent<Recorder>(journal, "r", false);
    const engine::Handle<Recorder> typed = engine::HandleOf(recorder);
    // Widening to the base type is implicit; going back takes As, which checks the object's real
    // type and gives an empty handle on a mismatch, as with Other below.
    const engine::Handle<engine::Component> base = typed;
    EXPECT_EQ(base.Get(), recorder);
    EXPECT_EQ(base.As<Recorder>().Get(), recorder);
    struct Other : engine::Component {};
    EXPECT_FALSE(base.As<Other>());
    EXPECT_FALSE(engine::Handle<engine::Node>());
    // A component handle's id does not resolve as a node.
    EXPECT_EQ(engine::HandleTable::Resolve(base.Id(), engine::HandleKind::Node), nullptr);
}

TEST_F(LifecycleTest, HandlesOutliveTheirEngine) {
    engine::Handle<engine::Node> kept;
    {
        engine::Engine other;
        kept = other.CreateNode("gone")->GetHandle();
        ASSERT_TRUE(kept);
    }
    // Asking needs no engine: the handle comes up empty instead of reaching into the destroyed
    // one.
    EXPECT_FALSE(kept);
}

// A singleton-like component that asks the engine for others while it is freed.
class Asker : public engine::Component {
public:
    explicit Asker(Journal& journal) : journal_(journal) {}
    // The question is put in the destructor rather than in OnDestroy, so it comes when the object
    // is being freed, after the notices have gone out.
    ~Asker() override {
        engine::Engine* engine = engine::Engine::Current();
        // A missing engine is tested first and counts as wrong. So would an answer from the
        // fixture's engine, which also exists at this point but is not quitting.
        journal_.Add(engine && engine->IsQuitting() && !engine->FindComponent<Recorder>() && !engine->Find("scene")
                         ? "asked:none"
                         : "asked:wrong");
    }

private:
    // The journal must outlive the component, because the destructor writes to it.
    Journal& journal_;
};

TEST_F(LifecycleTest, TearDownDisablesThenDestroysEverything) {
    // The handle table is shared by all engines, so the count is compared with its value before
    // the local engine rather than with zero.
    const std::size_t liveBefore = engine::HandleTable::LiveCount();
    {
        engine::Engine local;
        local.CreateNode("asker")->AddComponent<Asker>(journal);
        engine::Node* scene = local.CreateNode("scene");
        scene->AddComponent<Recorder>(journal, "s", false);
        scene->CreateChild("child")->AddComponent<Recorder>(journal, "c", false);
        engine::Node* kept = local.CreateNode("kept");
        // Being persistent spares a node from ClearScene, not from the teardown: k is disabled and
        // destroyed like the rest.
        kept->MarkPersistent();
        kept->AddComponent<Recorder>(journal, "k", false);
        journal.Take();
    }
    // The teardown goes in three passes over everything: OnDisable, OnDestroy, then freeing. The
    // asker's node was made first, yet its answer comes last because it is given in the third
    // pass.
    EXPECT_EQ(journal.Take(),
              "c.OnDisable s.OnDisable k.OnDisable c.OnDestroy s.OnDestroy k.OnDestroy asked:none")
        << "quitting from the start of the teardown; searches answer none while objects are freed";
    EXPECT_EQ(engine::HandleTable::LiveCount(), liveBefore);
}

TEST_F(LifecycleTest, ClearSceneKeepsPersistentNodes) {
    engine::Node* board = engine.CreateNode("board");
    board->AddComponent<Recorder>(journal, "b", false);
    engine::Node* manager = engine.CreateNode("manager");
    manager->AddComponent<Recorder>(journal, "m", false);
    manager->MarkPersistent();
    journal.Take();
    EXPECT_TRUE(manager->IsPersistent());
    // The scene root counts such nodes as its children, but Parent() does not reveal it.
    EXPECT_EQ(manager->Parent(), nullptr) << "top-level nodes have no parent node";

    // Acts on the nodes present at the call: the board is disabled at once and freed at the
    // frame's end.
    engine.ClearScene();
    engine.CreateNode("next scene");  // made in the same frame: not part of the clear
    EXPECT_EQ(journal.Take(), "b.OnDisable");
    engine.Step(kDt);
    EXPECT_EQ(journal.Take(), "b.OnDestroy");
    EXPECT_EQ(engine.Find("board"), nullptr);
    EXPECT_NE(engine.Find("next scene"), nullptr);
    EXPECT_EQ(engine.Find("/manager"), manager);
    EXPECT_TRUE(manager->GetComponent<Recorder>()->IsActiveAndEnabled());
}

TEST_F(LifecycleTest, OnDestroyMayDestroyOthers) {
    engine::Node* first = engine.CreateNode("first");
    engine::Node* second = engine.CreateNode("second");
    // Runs while the end-of-frame destruction is under way, so the second node is marked during
    // the very pass that removes the first.
    first->AddComponent<Recorder>(journal, "a", false)->onDestroy = [second](Recorder&) { engine::Destroy(second); };
    second->AddComponent<Recorder>(journal, "b", false);
    journal.Take();
    engine::Destroy(first);
    engine.Step(kDt);
    // Both nodes go within the one Step: destruction continues until nothing marked is left, and b
    // still gets its OnDisable before its OnDestroy.
    EXPECT_EQ(journal.Take(), "a.OnDisable a.OnDestroy b.OnDisable b.OnDestroy");
    EXPECT_EQ(engine.SceneRoot().ChildCount(), 0u);
}

}  // namespace
