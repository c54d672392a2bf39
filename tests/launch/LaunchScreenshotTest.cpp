// The launch scene and the scene-loading cover as a player sees them, from the built resource folder: drawn
// headless, written to launch-screenshots/<name>.png beside the test program, with a few checks that the
// progress display and the cover show what they should.

#include "LaunchHost.h"
#include "support/FrameCapture.h"

#include "lang/LangProxy.h"
#include "ui/SceneMgr.h"
#include "ui/ContextManager.h"
#include "ui/UIManager.h"
#include "ui/UIType.h"

#include "engine/ui/Image.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Text.h"

#include <iostream>

#ifdef VANTLE_RES_DIR

namespace launch_test {
namespace {

class LaunchScreenshots : public LaunchHostTest {
protected:
    std::filesystem::path ResourceRoot() const override { return VANTLE_RES_DIR; }
    bool Renders() const override { return true; }
    void SetUp() override {
        LaunchHostTest::SetUp();
        LangProxy::Instance().SetLanguageOverride("ENGLISH");  // the same texts whatever the machine's locale
    }

    void Capture(const std::string& name) {
        const std::filesystem::path path = std::filesystem::current_path() / "launch-screenshots" / (name + ".png");
        ASSERT_TRUE(frame_.Take(Engine(), path, [this] { host->Step(); })) << path;
        std::cout << "screenshot: " << path.string() << "\n";
    }
    // The brightness of a design pixel (origin top-left) of the last capture.
    int Brightness(int x, int y) const { return frame_.Brightness(x, y); }
    // Pixels darker than `threshold` in the box of half-size (w, h) around (x, y).
    int DarkPixelsAround(int x, int y, int w, int h, int threshold) const {
        int dark = 0;
        for (int row = y - h; row <= y + h; ++row)
            for (int column = x - w; column <= x + w; ++column) dark += Brightness(column, row) < threshold;
        return dark;
    }

    testsupport::FrameCapture frame_;
};

TEST_F(LaunchScreenshots, TheLaunchSceneShowsTheCountUpOnItsBar) {
    ASSERT_TRUE(engine::SceneManager::Of(Engine()).LoadScene("GameLauncher"));
    host->RunFor(0.45);
    Capture("GameLauncher");

    const LaunchView* view = LaunchView::view.Get();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->progressTxt.Get() && view->contextTxt.Get() && view->progressImg.Get());
    const int shown = std::stoi(view->progressTxt.Get()->GetText());
    EXPECT_GT(shown, 10);
    EXPECT_LT(shown, 100);
    EXPECT_FLOAT_EQ(view->progressImg.Get()->FillAmount(), shown / 100.0f);
    EXPECT_EQ(view->contextTxt.Get()->GetText(), "Loading ...");
    // The percentage is inked dark on the light background; the space above it is clear.
    EXPECT_GT(DarkPixelsAround(540, 1480, 200, 40, 120), 800);
    EXPECT_EQ(DarkPixelsAround(540, 1300, 200, 40, 120), 0);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning, "GameLauncher"), 0u);
}

TEST_F(LaunchScreenshots, TheLoadingCoverHidesWhatIsBeneath) {
    ASSERT_TRUE(engine::SceneManager::Of(Engine()).LoadScene("GameLauncher"));
    host->RunFor(3.0);
    ASSERT_EQ(LaunchView::view.Get(), nullptr) << "the launch has not handed over";
    UI::ContextManager::PushContext(std::make_shared<SceneLoadingContext>(), true);
    host->RunFor(0.3);
    Capture("SceneLoadingView");

    engine::Node* cover = UI::UIManager::Instance().LiveView(UI::UIType::SceneLoadingView);
    ASSERT_NE(cover, nullptr);
    EXPECT_TRUE(cover->ActiveInHierarchy());
    engine::Node* text = cover->Find("Text");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetComponent<engine::Text>()->GetText(), "Loading ...");

    UI::ContextManager::Instance().Pop(UI::UIType::SceneLoadingView, true);
    host->Step();
    EXPECT_FALSE(cover->ActiveInHierarchy());
}

}  // namespace
}  // namespace launch_test

#endif
