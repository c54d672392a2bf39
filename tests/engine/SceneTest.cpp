// Scenes: an asynchronous switch replaces the scene over several frames with progress 0 → 0.9 → done, can be
// held at 0.9, keeps persistent objects, and tells who listens in order.
#include "EngineTestSupport.h"
#include "ResourceTestSupport.h"

#include "engine/core/Log.h"
#include "engine/scene/SceneManager.h"
#include "engine/template/ComponentRegistry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace scenetest {

// Probes are built from scene files, without constructor arguments, so they reach their journal
// through this one static object. It is shared by all tests; the fixture empties it before each
// one.
enginetest::Journal& SceneJournal() {
    static enginetest::Journal journal;
    return journal;
}

// Writes "<label>.Awake" and "<label>.OnDestroy"; `peer` is a reference to another top-level node.
class Probe : public engine::Component {
public:
    std::string label;
    engine::Handle<engine::Node> peer;

protected:
    // The label is already in the entry when Awake writes it, so fields must have been filled from
    // the file before the component wakes.
    void Awake() override { SceneJournal().Add(label + ".Awake"); }
    void OnDestroy() override { SceneJournal().Add(label + ".OnDestroy"); }
};

void RegisterProbe() {
    engine::RegisterComponent<Probe>("TestSceneProbe").Field("label", &Probe::label).Field("peer", &Probe::peer);
}

}  // namespace scenetest

namespace {

using namespace scenetest;
using enginetest::kDt;
using enginetest::TempResourceFolder;
using nlohmann::json;

// Makes a top-level node with one probe labelled like the node. The outer braces of "components"
// make an array holding one object, even though there is a single component.
json Top(const std::string& name, bool persistent = false) {
    json node = {{"name", name}, {"components", {{{"type", "TestSceneProbe"}, {"label", name}}}}};
    if (persistent) node["persistent"] = true;
    return node;
}

struct SceneTest : ::testing::Test {
    // The body runs after all members below are set up. The probe type has to be registered before
    // any test loads a scene that names it; the fixture does so anew for each test.
    SceneTest() {
        RegisterProbe();
        SceneJournal().Take();
        res.WriteJson("Scene/Launcher", {{"name", "Launcher"}, {"children", {Top("CanvasRoot", true), Top("Logo")}}});
        json game = {{"name", "Game"}, {"children", {Top("Board"), Top("Hud"), Top("Effects")}}};
        game["children"][1]["components"][0]["peer"] = "Board";  // a reference between top-level nodes
        res.WriteJson("Scene/Game", game);
        res.WriteJson("Scene/Home", {{"name", "Home"}, {"children", {Top("Menu")}}});
        manager.sceneUnloaded.Subscribe([this](const engine::Scene& s) { events.push_back("unloaded " + s.name); });
        manager.sceneLoaded.Subscribe(
            [this](const engine::Scene& s, engine::LoadSceneMode) { events.push_back("loaded " + s.name); });
        manager.activeSceneChanged.Subscribe([this](const engine::Scene& from, const engine::Scene& to) {
            events.push_back("active " + from.name + "->" + to.name);
        });
    }

    // Nodes marked for destruction can still hang under the root, so they are left out. Persistent
    // nodes do not appear, as they live under another root.
    std::vector<std::string> TopNames() {
        std::vector<std::string> names;
        for (const engine::Node* node : engine.SceneRoot().Children())
            if (!node->IsBeingDestroyed()) names.push_back(node->Name());
        return names;
    }

    // Declared first and so destroyed last, after the engine that reads scenes from it.
    TempResourceFolder res;
    engine::Engine engine;
    engine::SceneManager& manager = engine::SceneManager::Of(engine);
    std::vector<std::string> events;
};

TEST_F(SceneTest, SwitchReplacesTheSceneOverFramesAndKeepsPersistentObjects) {
    ASSERT_TRUE(manager.LoadScene("Launcher"));
    EXPECT_EQ(SceneJournal().Take(), "CanvasRoot.Awake Logo.Awake");
    EXPECT_EQ(TopNames(), (std::vector<std::string>{"Logo"}));
    ASSERT_NE(engine.Find("CanvasRoot"), nullptr);
    EXPECT_TRUE(engine.Find("CanvasRoot")->IsPersistent());
    engine::Node* manual = engine.CreateNode("AudioManager");
    manual->MarkPersistent();
    EXPECT_EQ(manager.ActiveSceneName(), "Launcher");
    events.clear();

    auto load = manager.LoadSceneAsync("Game");
    load->SetAllowSceneActivation(false);
    bool completedOnce = false;
    load->OnCompleted([&](engine::SceneLoad& done) {
        EXPECT_FALSE(completedOnce);
        completedOnce = true;
        EXPECT_EQ(done.Progress(), 1.0f);
        EXPECT_EQ(manager.ActiveSceneName(), "Game") << "completion comes after activation";
    });
    // Rounds instead of truncating, so that a float just below 0.3 still reads as 30.
    auto percent = [&load] { return static_cast<int>(std::lround(load->Progress() * 100)); };
    std::vector<int> progress{percent()};
    for (int frame = 0; frame < 6; ++frame) {
        engine.Step(kDt);
        progress.push_back(percent());
    }
    // The first value is taken before any step. Game has three top-level nodes, one built per
    // frame, and each adds a third of 0.9: 30, 60, 90. From there the hold keeps it at 90.
    EXPECT_EQ(progress, (std::vector<int>{0, 30, 60, 90, 90, 90, 90}));
    EXPECT_FALSE(load->IsDone());
    EXPECT_EQ(TopNames(), (std::vector<std::string>{"Logo"})) << "held: the old scene stays";
    EXPECT_EQ(SceneJournal().Take(), "") << "nothing of the new scene wakes before activation";
    EXPECT_TRUE(events.empty());

    load->SetAllowSceneActivation(true);
    engine.Step(kDt);
    EXPECT_TRUE(load->IsDone());
    EXPECT_FALSE(load->Failed());
    EXPECT_TRUE(completedOnce);
    EXPECT_EQ(TopNames(), (std::vector<std::string>{"Board", "Hud", "Effects"}));
    // The new nodes wake before the old ones are destroyed, although the events below report the
    // old scene's unloading first.
    EXPECT_EQ(SceneJournal().Take(), "Board.Awake Hud.Awake Effects.Awake Logo.OnDestroy");
    EXPECT_EQ(events, (std::vector<std::string>{"unloaded Launcher", "loaded Game", "active Launcher->Game"}));
    EXPECT_EQ(manager.ActiveSceneName(), "Game");
    EXPECT_EQ(load->LoadedScene(), manager.ActiveScene());
    EXPECT_NE(engine.Find("CanvasRoot"), nullptr) << "persistent from the template";
    EXPECT_EQ(engine.Find("AudioManager"), manual) << "persistent by code";
    // The two are CanvasRoot and AudioManager.
    EXPECT_EQ(engine.PersistentRoot().ChildCount(), 2u) << "no staging node is left behind";

    auto* hud = engine.Find("Hud")->GetComponent<Probe>();
    EXPECT_EQ(hud->peer.Get(), engine.Find("Board")) << "references between top-level nodes of a scene";
    EXPECT_FALSE(manager.IsLoading());
}

TEST_F(SceneTest, NothingHappensInTheFrameThatAsks) {
    manager.LoadScene("Launcher");
    std::shared_ptr<engine::SceneLoad> load;
    engine::Node* asker = engine.CreateNode("Asker");
    // Persistent, so that the switch does not destroy it and the list of top-level names at the
    // end holds just Menu.
    asker->MarkPersistent();
    auto* probe = asker->AddComponent<enginetest::Recorder>(SceneJournal(), "asker", enginetest::Notices::None);
    probe->onUpdate = [&](enginetest::Recorder&) {
        // The hook runs in every frame; the check keeps it to a single request.
        if (!load) load = manager.LoadSceneAsync("Home");
    };
    engine.Step(kDt);  // asks during Update
    ASSERT_NE(load, nullptr);
    EXPECT_EQ(load->Progress(), 0.0f);
    engine.Step(kDt);
    EXPECT_EQ(load->Progress(), 0.9f) << "one top-level node: built in one frame";
    EXPECT_FALSE(load->IsDone()) << "activation waits for a later frame";
    engine.Step(kDt);
    EXPECT_TRUE(load->IsDone());
    EXPECT_EQ(TopNames(), (std::vector<std::string>{"Menu"}));
}

TEST_F(SceneTest, MissingSceneFailsWithoutTouchingTheCurrentOne) {
    manager.LoadScene("Launcher");
    events.clear();
    engine::LogCapture log;
    EXPECT_FALSE(manager.LoadScene("Nowhere"));
    auto load = manager.LoadSceneAsync("Nowhere");
    engine.Step(kDt);
    // A failed load counts as done too, so code that waits for IsDone does not wait forever;
    // Failed tells the two apart.
    EXPECT_TRUE(load->IsDone());
    EXPECT_TRUE(load->Failed());
    // One line from the direct load and one from the asynchronous load.
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "scene 'Nowhere' cannot be loaded"), 2u);
    EXPECT_EQ(TopNames(), (std::vector<std::string>{"Logo"}));
    EXPECT_EQ(manager.ActiveSceneName(), "Launcher");
    EXPECT_TRUE(events.empty());
}

TEST_F(SceneTest, LoadsAskedTogetherRunOneAfterTheOther) {
    manager.LoadScene("Launcher");
    events.clear();
    auto first = manager.LoadSceneAsync("Game");
    auto second = manager.LoadSceneAsync("Home");
    // At the pace seen in the tests above, Game needs three frames to build and one to activate,
    // Home one and one: six in all. The limit of ten ends the loop if a load hangs.
    for (int frame = 0; frame < 10 && !second->IsDone(); ++frame) engine.Step(kDt);
    EXPECT_TRUE(first->IsDone());
    EXPECT_TRUE(second->IsDone());
    EXPECT_EQ(events, (std::vector<std::string>{"unloaded Launcher", "loaded Game", "active Launcher->Game",
                                                "unloaded Game", "loaded Home", "active Game->Home"}));
    engine.Step(kDt);
    EXPECT_EQ(TopNames(), (std::vector<std::string>{"Menu"}));
    // Each load gives a scene of its own, told apart by id.
    EXPECT_NE(first->LoadedScene().id, second->LoadedScene().id);
}

}  // namespace
