// The engine's showcase (Scene/EngineDemo from the built resource folder), tried headless the way a person would:
// it builds without a problem, its widgets answer, and once its intro is over nothing keeps the window awake.
#include "UiTestSupport.h"

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/demo/EngineDemo.h"
#include "engine/input/EventSystem.h"
#include "engine/render/ParticleSystem.h"
#include "engine/resources/Resources.h"
#include "engine/scene/SceneManager.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/Text.h"

#include <filesystem>
#include <memory>
#include <string>

using namespace engine;
using namespace uitest;

namespace {

// The build's resource folder: "res" in the build folder, one level above this test program.
std::filesystem::path BuiltResources() { return Resources::DefaultRoot().parent_path().parent_path() / "res"; }

class EngineDemoTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(ui_.IsOpen());
        ASSERT_TRUE(std::filesystem::exists(BuiltResources() / "Scene" / "EngineDemo.json"))
            << "no resource folder at " << BuiltResources() << ": build the vantle_assets target";
        Resources::SetRoot(BuiltResources());
        demo::RegisterDemoComponents();
        load_ = SceneManager::Of(ui_.GetEngine()).LoadSceneAsync("EngineDemo");
        ui_.GetHost().RunFrames(10);
        ASSERT_TRUE(load_->IsDone());
        ASSERT_FALSE(load_->Failed());
    }
    void TearDown() override { Resources::SetRoot({}); }

    Node* Find(const std::string& path) { return ui_.GetEngine().Find("Canvas/" + path); }
    std::string TextOf(const std::string& path) { return Find(path)->GetComponent<Text>()->GetText(); }
    // Runs the rest of the intro without drawing (quicker), then a frame with it.
    void SettleIntro() {
        ui_.GetEngine().SetRenderingEnabled(false);
        ui_.GetHost().RunFor(4.0);
        ui_.GetEngine().SetRenderingEnabled(true);
        ui_.GetHost().RunFrames(1);
    }

    LogCapture log_;
    HeadlessUi ui_;
    std::shared_ptr<SceneLoad> load_;
};

TEST_F(EngineDemoTest, BuildsCleanlyPlaysItsIntroAndThenLetsTheWindowSleep) {
    for (const LogLine& line : log_.Lines()) EXPECT_LT(static_cast<int>(line.level), static_cast<int>(LogLevel::Warning)) << line.text;

    // Mid-intro: the banner sequence and the brick tweens run under their ids.
    EXPECT_TRUE(Tweens::IsTweening("DemoBanner"));
    EXPECT_TRUE(Tweens::IsTweening("Combo5"));
    Node* content = Find("ListCard/List/Viewport/Content");
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->ChildCount(), 12u);
    EXPECT_EQ(TextOf("ListCard/List/Viewport/Content/Row12/Score"), "2,048,000");
    EXPECT_GT(content->Transform().sizeDelta.y, Find("ListCard/List/Viewport")->Transform().sizeDelta.y + 440.0f)
        << "the fitter grows the content beyond the viewport, so the list scrolls";

    SettleIntro();
    EXPECT_EQ(Tweens::ActiveCount(), 0u);
    EXPECT_EQ(TextOf("Percent"), "72%");
    EXPECT_FLOAT_EQ(Find("Progress/Fill")->GetComponent<Image>()->FillAmount(), 0.72f);
    EXPECT_FLOAT_EQ(Find("ListCard")->GetComponent<CanvasGroup>()->Alpha(), 1.0f);
    EXPECT_FLOAT_EQ(Find("Banner")->GetComponent<CanvasGroup>()->Alpha(), 0.0f) << "popped and gone again";
    EXPECT_TRUE(Find("Widgets/Medal")->GetComponent<Animator>()->GetCurrentAnimatorStateInfo(0).IsName("Idle"));
    EXPECT_EQ(Find("Burst")->GetComponent<ParticleSystem>()->ParticleCount(), 0u);
    for (int i = 1; i <= 5; ++i) {
        const Node* brick = Find("Bricks/Brick" + std::to_string(i));
        EXPECT_FLOAT_EQ(brick->Transform().localScale.x, 1.0f) << i;
        EXPECT_FLOAT_EQ(brick->Transform().anchoredPosition.y, 0.0f) << i;
    }
    EXPECT_TRUE(Find("Title")->GetComponent<Text>()->AllCharactersCovered());
    EXPECT_FALSE(ui_.GetEngine().WantsNextFrame()) << "routines running: " << ui_.GetEngine().RoutineCount();
}

TEST_F(EngineDemoTest, TheWidgetsAnswer) {
    SettleIntro();
    EventSystem& events = EventSystem::Of(ui_.GetEngine());

    // The button counts, replays the intro and wiggles the medal.
    ASSERT_TRUE(events.InjectTapOnNode(*Find("Widgets/PlayButton")));
    ui_.GetHost().RunFrames(2);
    EXPECT_EQ(TextOf("Widgets/Counter"), "已点击 1 次");
    EXPECT_TRUE(Tweens::IsTweening("DemoBanner"));
    EXPECT_TRUE(Find("Widgets/Medal")->GetComponent<Animator>()->GetCurrentAnimatorStateInfo(0).IsName("Wiggle"));
    ui_.GetHost().RunFor(0.7);
    EXPECT_GT(Find("Burst")->GetComponent<ParticleSystem>()->ParticleCount(), 20u) << "the banner's burst";

    // A second click while the first replay runs starts over instead of stacking another.
    ASSERT_TRUE(events.InjectTapOnNode(*Find("Widgets/PlayButton")));
    ui_.GetHost().RunFrames(2);
    EXPECT_EQ(TextOf("Widgets/Counter"), "已点击 2 次");
    EXPECT_EQ(Tweens::ActiveCount(), 2u + 2u * 5u) << "the banner sequence, the progress fill and two tweens per brick";

    // The toggle spins the medal until it is switched off again.
    ASSERT_TRUE(events.InjectTapOnNode(*Find("Widgets/SpinToggle")));
    ui_.GetHost().RunFor(1.0);
    EXPECT_EQ(TextOf("Widgets/SpinLabel"), "旋转：开");
    EXPECT_TRUE(Find("Widgets/Medal")->GetComponent<Animator>()->GetCurrentAnimatorStateInfo(0).IsName("Spin"));
    ASSERT_TRUE(events.InjectTapOnNode(*Find("Widgets/SpinToggle")));
    ui_.GetHost().RunFrames(3);
    EXPECT_EQ(TextOf("Widgets/SpinLabel"), "旋转：关");
    EXPECT_TRUE(Find("Widgets/Medal")->GetComponent<Animator>()->GetCurrentAnimatorStateInfo(0).IsName("Idle"));
    EXPECT_FLOAT_EQ(Find("Widgets/Medal/Star")->Transform().localRotation, 0.0f) << "the star rests upright";

    // Typing a name greets it; clearing it goes back to the invitation.
    ASSERT_TRUE(events.InjectTapOnNode(*Find("Widgets/NameField")));
    ui_.GetHost().RunFrames(1);
    events.InjectText("小明");
    ui_.GetHost().RunFrames(1);
    EXPECT_EQ(Find("Widgets/NameField")->GetComponent<InputField>()->GetText(), "小明");
    EXPECT_EQ(TextOf("Widgets/Greeting"), "你好，小明！");
    Find("Widgets/NameField")->GetComponent<InputField>()->SetText("");
    EXPECT_EQ(TextOf("Widgets/Greeting"), "你好！写下你的名字");
}

}  // namespace
