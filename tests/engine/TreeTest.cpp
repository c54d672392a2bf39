// The node tree: searches, sibling order, reparenting, layers, and changing the tree while it is traversed.
#include "EngineTestSupport.h"

#include "engine/core/Layers.h"
#include "TestLayers.h"
#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using enginetest::Journal;
using enginetest::Recorder;
using enginetest::kDt;

// Each test runs on its own engine, with a journal into which Recorder components write their
// callbacks. The journal is declared before the engine, so it is destroyed after it and is still
// there while the engine's nodes and recorders are torn down. Journal::Take returns the entries
// and empties the journal, so tests call it once after setup to drop the setup's entries.
struct TreeTest : ::testing::Test {
    Journal journal;
    engine::Engine engine;

    // Joins the children's names in sibling order with no separator. One-letter names therefore
    // read as an order, such as "bcad"; longer names are only clear when there is one child.
    static std::string Names(const engine::Node& parent) {
        std::string names;
        for (const engine::Node* child : parent.Children()) names += child->Name();
        return names;
    }
};

TEST_F(TreeTest, FindWalksNamePaths) {
    engine::Node* a = engine.CreateNode("A");
    engine::Node* b = a->CreateChild("B");
    engine::Node* c = b->CreateChild("C");
    // C is inactive and Kept is persistent, so their rows below also show that a path search does
    // not filter by activity and that it covers persistent roots.
    c->SetActive(false);
    engine::Node* kept = engine.CreateNode("Kept");
    kept->MarkPersistent();

    struct Case {
        const char* path;
        engine::Node* expected;
    };
    // A path starts at a root and names each level: "B" alone fails because B is not a root, and
    // "A/C" fails because it skips B. One leading slash is allowed, but an empty part in the
    // middle or at the end finds nothing.
    const Case cases[] = {
        {"A", a}, {"A/B", b}, {"A/B/C", c}, {"/A/B/C", c}, {"Kept", kept},
        {"B", nullptr}, {"A/C", nullptr}, {"A//B", nullptr}, {"A/B/", nullptr}, {"", nullptr},
    };
    for (const Case& test : cases) EXPECT_EQ(engine.Find(test.path), test.expected) << "path '" << test.path << "'";
    EXPECT_EQ(a->Find("B/C"), c) << "relative to a node";
    EXPECT_EQ(c->Path(), "A/B/C");
}

TEST_F(TreeTest, FindChildByNameSearchesDepthFirstInSiblingOrder) {
    engine::Node* root = engine.CreateNode("root");
    engine::Node* left = root->CreateChild("left");
    engine::Node* deep = left->CreateChild("x");
    // This x is a direct child and so nearer to root, yet the search must return the one under
    // left: left comes earlier among the siblings and its whole subtree is searched first.
    root->CreateChild("x");
    EXPECT_EQ(root->FindChildByName("x"), deep);
    left->SetActive(false);
    EXPECT_EQ(root->FindChildByName("x"), deep) << "inactive nodes are found too";
    EXPECT_EQ(root->FindChildByName("root"), nullptr) << "only descendants";
}

TEST_F(TreeTest, SiblingOrderCanBeRearranged) {
    engine::Node* parent = engine.CreateNode("parent");
    for (const char* name : {"a", "b", "c", "d"}) parent->CreateChild(name);
    struct Case {
        const char* child;
        int index;  // -1: last, -2: first
        const char* expected;
    };
    // The rows share one parent, so each starts from the order the row before it left. An index
    // counts positions after the child has been taken out: from "abcd", removing a leaves "bcd",
    // and inserting at 2 gives "bcad". Out-of-range indexes are clamped, 99 to the end and -5 to
    // the front. Adding or moving a row changes what the later ones expect.
    const Case cases[] = {
        {"a", 2, "bcad"}, {"d", 0, "dbca"}, {"b", 99, "dcab"}, {"b", -5, "bdca"}, {"d", -1, "bcad"}, {"a", -2, "abcd"},
    };
    for (const Case& test : cases) {
        engine::Node* child = parent->Find(test.child);
        if (test.index == -1)
            child->SetAsLastSibling();
        else if (test.index == -2)
            child->SetAsFirstSibling();
        else
            child->SetSiblingIndex(test.index);
        EXPECT_EQ(Names(*parent), test.expected) << "moving " << test.child << " to " << test.index;
        // SiblingIndex must report the place the child really took, not the index asked for, so it
        // has to lead back to the same child even after 99 or -5.
        EXPECT_EQ(parent->GetChild(static_cast<std::size_t>(child->SiblingIndex())), child);
    }
}

TEST_F(TreeTest, ReparentingMovesActivityWithIt) {
    engine::Node* asleep = engine.CreateNode("asleep");
    asleep->SetActive(false);
    engine::Node* awake = engine.CreateNode("awake");
    engine::Node* mover = awake->CreateChild("mover");
    // The false keeps the per-frame updates out of the journal; enabling and disabling are still
    // written.
    mover->AddComponent<Recorder>(journal, "m", false);
    journal.Take();

    // The mover's own active flag is not touched. It stops being active only because its new
    // parent is inactive, and the recorder hears of it during the call, with no frame step needed.
    EXPECT_TRUE(mover->SetParent(asleep));
    EXPECT_EQ(journal.Take(), "m.OnDisable");
    EXPECT_TRUE(mover->SetParent(awake, 0));
    EXPECT_EQ(journal.Take(), "m.OnEnable");
    EXPECT_EQ(mover->Parent(), awake);
    // A null parent makes the node a root, which is why its bare name is then a full path.
    EXPECT_TRUE(mover->SetParent(nullptr));
    EXPECT_EQ(mover->Parent(), nullptr);
    EXPECT_EQ(engine.Find("mover"), mover);
}

TEST_F(TreeTest, RefusedMovesLogAndChangeNothing) {
    engine::Node* a = engine.CreateNode("A");
    engine::Node* b = a->CreateChild("B");
    engine::Node* doomed = engine.CreateNode("doomed");
    // Destruction is deferred and no frame is stepped in this test, so doomed is still an object
    // that can be passed and called, but it may no longer take part in a move.
    engine::Destroy(doomed);
    engine::LogCapture log;

    EXPECT_FALSE(a->SetParent(b));
    EXPECT_FALSE(a->SetParent(a));
    EXPECT_FALSE(b->SetParent(doomed));
    EXPECT_FALSE(doomed->SetParent(a));
    EXPECT_FALSE(engine.SceneRoot().SetParent(a));
    engine.Destroy(&engine.SceneRoot());
    // Five refused SetParent calls and the refused Destroy of the scene root make six errors. The
    // empty text puts no condition on the message, so an extra error from any of these calls would
    // fail here too.
    EXPECT_EQ(log.Count(engine::LogLevel::Error, ""), 6u);
    EXPECT_TRUE(log.Contains("under itself or its own child"));
    EXPECT_EQ(b->Parent(), a);
    EXPECT_EQ(a->Parent(), nullptr);
    EXPECT_EQ(b->Path(), "A/B");
}

TEST_F(TreeTest, ComponentSearchesRespectActivity) {
    engine::Node* top = engine.CreateNode("top");
    engine::Node* middle = top->CreateChild("middle");
    engine::Node* bottom = middle->CreateChild("bottom");
    // The deepest recorder is added first on purpose for the order check: the results below follow
    // the tree, top before bottom, and not the order in which the components were made.
    auto* deep = bottom->AddComponent<Recorder>(journal, "deep", false);
    auto* upper = top->AddComponent<Recorder>(journal, "upper", false);
    auto* second = top->AddComponent<Recorder>(journal, "second", false);

    EXPECT_EQ(top->GetComponent<Recorder>(), upper);
    EXPECT_EQ(top->GetComponents<Recorder>(), (std::vector<Recorder*>{upper, second}));
    EXPECT_EQ(top->GetComponentsInChildren<Recorder>(), (std::vector<Recorder*>{upper, second, deep}));
    // Both directions start with the node itself and then go on: middle has no recorder, so it
    // finds deep below and upper above, while bottom finds its own.
    EXPECT_EQ(middle->GetComponentInChildren<Recorder>(), deep);
    EXPECT_EQ(bottom->GetComponentInParent<Recorder>(), deep);
    EXPECT_EQ(middle->GetComponentInParent<Recorder>(), upper);

    // Only middle is switched off. The node bottom keeps its own flag but counts as inactive
    // through its parent, so the default searches skip deep, and passing true brings it back.
    middle->SetActive(false);
    EXPECT_EQ(middle->GetComponentInChildren<Recorder>(), nullptr);
    EXPECT_EQ(middle->GetComponentInChildren<Recorder>(true), deep);
    EXPECT_EQ(top->GetComponentsInChildren<Recorder>().size(), 2u);
    EXPECT_EQ(engine.FindComponents<Recorder>(true).size(), 3u);

    engine::Node* kept = engine.CreateNode("kept");
    auto* persistent = kept->AddComponent<Recorder>(journal, "kept", false);
    kept->MarkPersistent();
    // With top inactive, none of the three scene recorders can match the default search, which
    // leaves the persistent one.
    top->SetActive(false);
    EXPECT_EQ(engine.FindComponent<Recorder>(), persistent) << "the persistent root is searched after the scene";
}

TEST_F(TreeTest, LayersHaveTheNamesTheProgramGaveThem) {
    testlayers::NameTestLayers();
    struct Case {
        const char* name;
        int layer;
    };
    const Case cases[] = {{"Default", 0}, {"Panel", testlayers::kPanel}, {"Hidden", testlayers::kHidden},
                          {"Front", testlayers::kFront}};
    for (const Case& test : cases) {
        EXPECT_EQ(engine::Layers::NameToLayer(test.name), test.layer) << test.name;
        EXPECT_EQ(engine::Layers::LayerToName(test.layer), test.name);
    }
    EXPECT_EQ(engine::Layers::NameToLayer("Nope"), -1);
    // Layer numbers run from 0 to 31. An unnamed layer and a number outside the range both give an
    // empty name, so the name alone does not tell them apart.
    EXPECT_EQ(engine::Layers::LayerToName(31), "") << "never named";
    EXPECT_EQ(engine::Layers::LayerToName(32), "");
    EXPECT_EQ(engine::Layers::Mask({"Panel", "Front"}), (1u << 5) | (1u << 9));

    engine::Node* node = engine.CreateNode("n");
    node->CreateChild("c");
    node->SetLayerRecursively(testlayers::kHidden);
    EXPECT_EQ(node->Find("c")->Layer(), testlayers::kHidden);
    engine::LogCapture log;
    // A refused layer number is logged and the node keeps the layer it had.
    node->SetLayer(32);
    EXPECT_EQ(node->Layer(), testlayers::kHidden);
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "out of range"), 1u);
}

TEST_F(TreeTest, ALayerKeepsItsFirstNameAndANameItsLayer) {
    testlayers::NameTestLayers();
    struct Case {
        int layer;
        const char* name;
        bool accepted;
    };
    // Names belong to the whole program and not to one engine, so they outlast a test. Layer 3
    // must stay unnamed by every other test in this program: the rows here rely on it being free,
    // and a row that was wrongly accepted would show in the check after the loop.
    const Case cases[] = {
        {testlayers::kFront, "Front", true},    // the same name again
        {testlayers::kFront, "Other", false},   // a second name
        {3, "Front", false},                    // a name another layer has
        {3, "Default", false},
        {3, "", false},
        {32, "Far", false},
        {-1, "Below", false},
    };
    for (const Case& test : cases) {
        // A capture per row keeps the counts apart, so each refusal must log its own single
        // warning.
        engine::LogCapture log;
        EXPECT_EQ(engine::Layers::SetName(test.layer, test.name), test.accepted) << test.layer << " " << test.name;
        EXPECT_EQ(log.Count(engine::LogLevel::Warning, "render layer"), test.accepted ? 0u : 1u) << test.layer << " " << test.name;
    }
    EXPECT_EQ(engine::Layers::LayerToName(testlayers::kFront), "Front");
    EXPECT_EQ(engine::Layers::LayerToName(3), "");
    EXPECT_EQ(engine::Layers::NameToLayer("Front"), testlayers::kFront);
}

// Destroying a later sibling, adding children and reparenting, all from inside Update: nothing the frame had
// not reached yet runs on a dead object, and new objects wait for their first frame.
TEST_F(TreeTest, TreeChangesDuringUpdateAreSafe) {
    engine::Node* first = engine.CreateNode("first");
    engine::Node* second = engine.CreateNode("second");
    engine::Node* third = engine.CreateNode("third");
    engine::Node* shelf = engine.CreateNode("shelf");
    auto* a = first->AddComponent<Recorder>(journal, "a");
    second->AddComponent<Recorder>(journal, "b");
    third->AddComponent<Recorder>(journal, "c");
    // One full frame gets the first-frame callbacks of a, b and c out of the way, and the Take
    // after it drops them.
    engine.Step(kDt);
    journal.Take();

    a->onUpdate = [&](Recorder& self) {
        self.onUpdate = nullptr;
        engine::Destroy(second);
        for (int i = 0; i < 50; ++i) self.GetNode().CreateChild("spawn")->AddComponent<Recorder>(journal, "n", false);
        third->SetParent(shelf);
        third->SetAsFirstSibling();
        // Once third has left the roots, 3 is past the end, so first is clamped to the last place,
        // behind shelf. That gives the order the second frame is checked against.
        first->SetSiblingIndex(3);
    };
    engine.Step(kDt);
    const std::string frame = journal.Take();
    // Here second is destroyed before the frame reaches it, so b gets no Update, but its OnDisable
    // still comes within this frame.
    EXPECT_EQ(frame.find("b.Update"), std::string::npos) << frame;
    EXPECT_NE(frame.find("b.OnDisable"), std::string::npos);
    EXPECT_NE(frame.find("c.Update"), std::string::npos) << "a moved node still gets its update: " << frame;
    EXPECT_EQ(first->ChildCount(), 50u);

    engine.Step(kDt);
    EXPECT_EQ(journal.Take(), "c.Update a.Update c.LateUpdate a.LateUpdate")
        << "tree order now: shelf/third, then first";
}

TEST_F(TreeTest, DestroyingAndReactivatingInsideCallbacksIsSafe) {
    engine::Node* parent = engine.CreateNode("parent");
    engine::Node* child = parent->CreateChild("child");
    auto* watcher = parent->AddComponent<Recorder>(journal, "p", false);
    child->AddComponent<Recorder>(journal, "c", false);
    journal.Take();

    // The parent's OnDisable destroys the child and reactivates the parent; activation re-reads the tree.
    bool once = true;
    watcher->onLateUpdate = [&](Recorder&) {
        if (!once) return;
        once = false;
        // Deactivation reaches the child before the parent. The child is then destroyed while
        // inactive, so switching the parent on again enables p but not c. The fresh child gets
        // Awake and OnEnable at once, while c.OnDestroy waits for the end of the frame.
        parent->SetActive(false);
        engine::Destroy(child);
        parent->SetActive(true);
        parent->CreateChild("fresh")->AddComponent<Recorder>(journal, "f", false);
    };
    engine.Step(kDt);
    EXPECT_EQ(journal.Take(), "c.OnDisable p.OnDisable p.OnEnable f.Awake f.OnEnable c.OnDestroy");
    EXPECT_EQ(Names(*parent), "fresh");
}

}  // namespace
