// The demo scene from the built resource folder, driven headless the way a person would try it.
#include "UiTestSupport.h"

#include "engine/core/Log.h"
#include "engine/demo/Demo.h"
#include "engine/demo/DemoDirector.h"
#include "engine/input/EventSystem.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Screenshot.h"
#include "engine/resources/Resources.h"
#include "engine/scene/SceneManager.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"

#include <filesystem>
#include <unistd.h>

using namespace engine;
using namespace uitest;

namespace {

// The build's resource folder: "res" in the build folder, one level above this test program.
std::filesystem::path BuiltResources() { return Resources::DefaultRoot().parent_path().parent_path() / "res"; }

// Member order matters: log_ is built before ui_, so messages from engine start-up are captured
// too, and it is destroyed after ui_.
class DemoSceneTest : public ::testing::Test {
protected:
    // The resource root has to be set before the scene is loaded. Loading is asynchronous, so the
    // two seconds of frames both finish it and let the opening fade play. A failed ASSERT here
    // makes GoogleTest skip the test body.
    void SetUp() override {
        ASSERT_TRUE(ui_.IsOpen());
        ASSERT_TRUE(std::filesystem::exists(BuiltResources() / "Scene" / "Demo.json"))
            << "no resource folder at " << BuiltResources() << ": build the vantle_assets target";
        Resources::SetRoot(BuiltResources());
        load_ = LoadDemoScene(ui_.GetEngine());
        ui_.GetHost().RunFor(2.0);
        ASSERT_TRUE(load_->IsDone());
        ASSERT_FALSE(load_->Failed());
    }
    // The root is static and would carry over into later tests in this process. GoogleTest calls
    // this even when SetUp failed.
    void TearDown() override { Resources::SetRoot({}); }
    Node* Find(const char* path) { return ui_.GetEngine().Find(path); }
    // The path must name an existing node with a Text component; neither pointer is checked.
    std::string TextOf(const char* path) { return Find(path)->GetComponent<Text>()->GetText(); }

    LogCapture log_;
    HeadlessUi ui_;
    std::shared_ptr<SceneLoad> load_;
};

TEST_F(DemoSceneTest, BuildsCleanlyAndShowsWhatIsOnScreenButNotOutUi) {
    for (const LogLine& line : log_.Lines())
        EXPECT_NE(line.level, LogLevel::Warning) << line.text;
    for (const LogLine& line : log_.Lines())
        EXPECT_NE(line.level, LogLevel::Error) << line.text;
    // The hidden view is a full-screen red canvas on OutUI above everything: no red anywhere it would be.
    EXPECT_NE(ui_.PixelTopLeft(540, 1900), (Rgba{255, 0, 0, 255}));
    EXPECT_NE(ui_.PixelTopLeft(20, 20), (Rgba{255, 0, 0, 255}));
    EXPECT_TRUE(Find("DemoCanvas/Banner/Title")->GetComponent<Text>()->AllCharactersCovered());
    EXPECT_NEAR(Find("DemoCanvas/ListPanel")->GetComponent<CanvasGroup>()->Alpha(), 1.0f, 1e-3f) << "faded in";
}

TEST_F(DemoSceneTest, TheWidgetsDoWhatTheySay) {
    EventSystem& events = EventSystem::Of(ui_.GetEngine());
    ASSERT_TRUE(events.InjectTapOnNode(*Find("DemoCanvas/FireButton")));
    ui_.GetHost().RunFrames(2);
    EXPECT_EQ(TextOf("DemoCanvas/Counter"), "1");
    EXPECT_GT(Find("DemoCanvas/Burst")->GetComponent<ParticleSystem>()->ParticleCount(), 30u);

    events.InjectTapOnNode(*Find("DemoCanvas/PanelToggle"));
    // Time for the fade to finish. The panel goes down to 0.15 alpha, dimmed but not hidden.
    ui_.GetHost().RunFor(1.0);
    EXPECT_NEAR(Find("DemoCanvas/ListPanel")->GetComponent<CanvasGroup>()->Alpha(), 0.15f, 1e-3f);

    // The tap gives the field focus, and a frame runs before the text is injected so that the
    // field is already selected when it arrives.
    events.InjectTapOnNode(*Find("DemoCanvas/NameInput"));
    ui_.GetHost().RunFrames(1);
    events.InjectText("小明");
    ui_.GetHost().RunFrames(1);
    EXPECT_EQ(Find("DemoCanvas/NameInput")->GetComponent<InputField>()->GetText(), "小明");
    EXPECT_EQ(TextOf("DemoCanvas/Status"), "你输入了：小明");

    // Once the opening is over nothing asks for frames: the window may sleep. (Waited out without drawing.)
    ui_.GetEngine().SetRenderingEnabled(false);
    ui_.GetHost().RunFor(5.0);
    ui_.GetEngine().SetRenderingEnabled(true);
    events.SetSelected(nullptr);  // the caret blinks while the field has focus
    // Drawn frames after the wait, so that WantsNextFrame is asked once rendering is on again and
    // the caret has gone.
    ui_.GetHost().RunFrames(2);
    EXPECT_EQ(Tweens::ActiveCount(), 0u);
    EXPECT_FALSE(ui_.GetEngine().WantsNextFrame()) << "routines running: " << ui_.GetEngine().RoutineCount();
}

TEST_F(DemoSceneTest, ScheduledScreenshotIsWritten) {
    // The process id keeps test programs running side by side from sharing one file.
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("vantle-demo-" + std::to_string(::getpid()) + ".png");
    bool written = false;
    // Due 0.5 s from now in unscaled time: 0.4 s of frames must leave it unwritten, and 0.2 s
    // more, 0.6 s in all, must pass it. The callback refers to the local flag, so the flag has to
    // live until the shot is taken.
    ScheduleScreenshot(ui_.GetEngine(), ui_.GetEngine().UnscaledTime() + 0.5, path, [&](bool ok) { written = ok; });
    ui_.GetHost().RunFor(0.4);
    EXPECT_FALSE(written);
    ui_.GetHost().RunFor(0.2);
    EXPECT_TRUE(written);
    EXPECT_TRUE(std::filesystem::exists(path));
    std::filesystem::remove(path);
}

}  // namespace
