/*
 * Checks the life of the two singleton kinds: how an instance is found or made, what happens to a
 * duplicate, and what survives a cleared scene, a quitting engine or a new engine. Both test types
 * count their wake-ups in one shared counter, which the fixture resets before each test along with
 * giving it a new engine. The scene kind lasts only as long as the scene until it is initialised,
 * while the component kind is persistent from the start. The last test covers the small node and
 * component helpers and the safe area.
 */
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "util/ComponentSingleton.h"
#include "util/EngineExtension.h"
#include "util/GameDesign.h"
#include "util/GameUtil.h"
#include "util/SceneSingleton.h"

#include <gtest/gtest.h>

namespace utiltest {

struct Counts {
    int awakes = 0;
};
inline Counts g_counts;

// It lives in a named namespace because the object made for it is expected to be called
// "utiltest.AudioThing", namespace included.
class AudioThing : public SceneSingleton<AudioThing> {
protected:
    void onAwake() override { ++g_counts.awakes; }
};

class MopubThing : public ComponentSingleton<MopubThing> {
protected:
    void onAwake() override { ++g_counts.awakes; }
};

struct Marker : engine::Component {};

}  // namespace utiltest

namespace {

using utiltest::AudioThing;
using utiltest::g_counts;
using utiltest::Marker;
using utiltest::MopubThing;

class EngineSingletons : public ::testing::Test {
protected:
    // The counter is a global and outlives the fixture, so without the reset a test would see the
    // wake-ups of earlier ones.
    void SetUp() override { g_counts = {}; }
    engine::Engine engine_;
};

TEST_F(EngineSingletons, SceneSingletonTakesTheOneAlreadyInTheScene) {
    engine::Node* placed = engine_.CreateNode("placed by the author");
    AudioThing* existing = placed->AddComponent<AudioThing>();
    EXPECT_EQ(AudioThing::Instance(), existing);
    EXPECT_EQ(AudioThing::GetInstance(), existing);
    EXPECT_EQ(AudioThing::GetSingleton(), existing);
    // No object named after the type may appear, which shows that the placed component was adopted
    // and nothing was made beside it.
    EXPECT_EQ(engine_.Find("utiltest.AudioThing"), nullptr);
    EXPECT_EQ(g_counts.awakes, 1);
}

TEST_F(EngineSingletons, SceneSingletonIsMadeOnAnObjectNamedAfterItsType) {
    AudioThing* made = AudioThing::Instance();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetNode().Name(), "utiltest.AudioThing");
    EXPECT_FALSE(made->GetNode().IsPersistent()) << "a scene object until Initialize keeps it";
    EXPECT_EQ(AudioThing::Instance(), made);
    EXPECT_EQ(g_counts.awakes, 1);

    // A second one that wakes destroys its own object; the first stays.
    engine::Node* second = engine_.CreateNode("duplicate");
    second->AddComponent<AudioThing>();
    // The whole node goes, unlike with the component singleton, where only the extra component is
    // removed.
    EXPECT_TRUE(second->IsBeingDestroyed());
    EXPECT_EQ(AudioThing::Instance(), made);
    EXPECT_EQ(g_counts.awakes, 1) << "the duplicate gets no onAwake";

    // Gone with the scene unless initialised; then a fresh one on the next access.
    engine_.ClearScene();
    engine_.Step(0.016f);
    // Only checked for being there: the old object is gone, so its address says nothing and "made"
    // must not be used any more.
    AudioThing* fresh = AudioThing::Instance();
    ASSERT_NE(fresh, nullptr);
    fresh->Initialize();
    engine_.ClearScene();
    engine_.Step(0.016f);
    // Initialize made the node persistent, so this time clearing the scene leaves the same
    // instance in place.
    EXPECT_EQ(AudioThing::Instance(), fresh);
    EXPECT_TRUE(fresh->GetNode().IsPersistent());
}

TEST_F(EngineSingletons, SceneSingletonAnswersNoneOnceQuitting) {
    AudioThing* made = AudioThing::Instance();
    ASSERT_NE(made, nullptr);
    engine_.BeginQuit();
    // The instance was made before quitting began, yet the access answers null, so callers must
    // expect null during shutdown.
    EXPECT_EQ(AudioThing::Instance(), nullptr);
}

TEST_F(EngineSingletons, ComponentSingletonLivesOnAPersistentObjectWithTheShortName) {
    MopubThing* made = MopubThing::GetSingleton();
    ASSERT_NE(made, nullptr);
    // The short name has no namespace in front, unlike the name of the scene singleton's object.
    EXPECT_EQ(made->GetNode().Name(), "MopubThing");
    EXPECT_EQ(engine_.Find("MopubThing"), &made->GetNode());
    EXPECT_TRUE(made->GetNode().IsPersistent());
    engine_.ClearScene();
    engine_.Step(0.016f);
    EXPECT_EQ(MopubThing::GetSingleton(), made);

    // Destroyed: the next access makes a new one.
    engine::Destroy(&made->GetNode());
    // Asked before the next Step, so an instance that is only marked for destruction must already
    // be passed over.
    MopubThing* again = MopubThing::GetSingleton();
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, made);
    engine_.Step(0.016f);
    // The frame finishes off the old node, and that must not clear the record of the new instance.
    EXPECT_EQ(MopubThing::GetSingleton(), again);
    EXPECT_EQ(g_counts.awakes, 2);
}

TEST_F(EngineSingletons, ComponentSingletonRemovesASecondInstance) {
    MopubThing* made = MopubThing::GetSingleton();
    engine::LogCapture capture;
    engine::Node* other = engine_.CreateNode("someone else's node");
    MopubThing* duplicate = other->AddComponent<MopubThing>();
    EXPECT_TRUE(duplicate->IsBeingDestroyed());
    EXPECT_FALSE(other->IsBeingDestroyed()) << "the node is not the singleton's to remove";
    EXPECT_EQ(MopubThing::GetSingleton(), made);
    EXPECT_EQ(capture.Count(engine::LogLevel::Warning, "a second instance"), 1u);
}

// Uses no fixture, because the fixture would bring an engine with it.
TEST(EngineSingletonsWithoutEngine, AnswerNone) {
    EXPECT_EQ(MopubThing::GetSingleton(), nullptr);
    EXPECT_EQ(AudioThing::Instance(), nullptr);
}

TEST(EngineSingletonsAcrossEngines, ANewEngineGetsAFreshInstance) {
    MopubThing* old = nullptr;
    {
        engine::Engine first;
        old = MopubThing::GetSingleton();
        ASSERT_NE(old, nullptr);
    }
    // Existing asks without creating. After the block "old" points to a destroyed object and must
    // not be followed.
    EXPECT_EQ(MopubThing::Existing(), nullptr);
    engine::Engine second;
    MopubThing* fresh = MopubThing::GetSingleton();
    ASSERT_NE(fresh, nullptr);
    // The owning engine is compared, not the address, since the new object could land where the
    // old one was.
    EXPECT_EQ(&fresh->GetEngine(), &second);
}

TEST_F(EngineSingletons, EngineExtensionHelpers) {
    engine::Node* root = engine_.CreateNode("root");
    engine::Node* middle = root->CreateChild("middle");
    engine::Node* leaf = middle->CreateChild("leaf");

    Marker* added = GetOrAddComponent<Marker>(middle);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(GetOrAddComponent<Marker>(middle), added);
    EXPECT_EQ(middle->GetComponents<Marker>().size(), 1u);
    // The cast gives the null the type of a node pointer; a null node is answered with null.
    EXPECT_EQ(GetOrAddComponent<Marker>(static_cast<engine::Node*>(nullptr)), nullptr);

    EXPECT_EQ(FindParentComponent<Marker>(leaf), added);
    EXPECT_EQ(FindParentComponent<Marker>(middle), added) << "its own counts";
    // The search only goes upwards, so the marker on the child "middle" is not found from the
    // root.
    EXPECT_EQ(FindParentComponent<Marker>(root), nullptr);
    middle->SetActive(false);
    EXPECT_EQ(FindParentComponent<Marker>(leaf), added) << "inactive ancestors count too";

    EXPECT_EQ(rectTransform(added), &middle->Transform());
    EXPECT_EQ(rectTransform(nullptr), nullptr);
    engine::HostLink link;  // the game's screen, without a host to draw it
    // The safe area is worked out from the attached host's screen size, here 1080 by 1920, so the
    // link has to be attached before asking.
    link.screenSize = kGameDesignSize;
    engine_.AttachHost(link);
    EXPECT_EQ(GameUtil::GetSafeArea(), (engine::Rect{0, 0, 1080, 1920})) << "no cut-out: the whole screen";
    engine_.DetachHost();
}

}  // namespace
