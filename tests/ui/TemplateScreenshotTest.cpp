// The game's dialog, exit confirmation, toast and settings templates as a player sees them: each is opened over
// the game's background, drawn headless and written to ui-screenshots/<name>.png beside the test program, and a
// few pixels are checked (the card is drawn, the backdrop darkens the screen around it, texts are inked).

#include "ViewTestSupport.h"
#include "support/FrameCapture.h"

#include "engine/resources/SpriteResource.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/Layout.h"
#include "analytics/HapticDevice.h"
#include "ui/GameLayers.h"
#include "ui/DialogContext.h"
#include "ui/SettingContext.h"

#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <string>

namespace {

using UI::UIType;

using testsupport::Rgb;

// Each test pushes a view, runs the host for 0.6 s, captures a frame and then reads pixels from
// it. The pixel helpers look at the latest capture, so a value needed for a later comparison must
// be saved before the next one.
class Screenshots : public uitest::RealViews {
protected:
    Screenshots() {
        // Needed because the tests judge drawn pixels, not just the node tree.
        Engine().SetRenderingEnabled(true);
        // The game screen beneath: its background picture, drawn by the UI camera below every view.
        engine::Node* background = Engine().CreateNode("Background");
        background->SetLayer(UI::GameLayers::ForwardUI);
        auto* canvas = background->AddComponent<engine::Canvas>();
        canvas->SetRenderMode(engine::RenderMode::ScreenSpaceCamera);
        canvas->SetWorldCamera(camera_);
        auto* scaler = background->AddComponent<engine::CanvasScaler>();
        scaler->SetUiScaleMode(engine::ScaleMode::ScaleWithScreenSize);
        engine::Node* picture = background->CreateChild("Picture");
        picture->SetLayer(UI::GameLayers::ForwardUI);
        // Anchors at opposite corners with no extra size stretch the picture over the whole
        // parent, so the corner pixel read by the tests belongs to it.
        picture->Transform().anchorMin = {0, 0};
        picture->Transform().anchorMax = {1, 1};
        picture->Transform().sizeDelta = {0, 0};
        picture->AddComponent<engine::Image>(engine::Resources::Load<engine::Sprite>("Textures/bg_game"));
    }

    // Draws one frame and writes it; keeps the pixels for checks.
    void Capture(const std::string& name) {
        const std::filesystem::path path = std::filesystem::current_path() / "ui-screenshots" / (name + ".png");
        // The callback lets the capture run the one frame it records. A failed assertion leaves
        // this method but not the calling test, which goes on to its own checks.
        ASSERT_TRUE(frame_.Take(Engine(), path, [this] { Frames(1); })) << path;
        std::cout << "screenshot: " << path.string() << "\n";
    }
    Rgb At(int x, int y) const { return frame_.At(x, y); }  // design pixels, origin top-left
    // Pixels inside the node's screen rectangle far darker (ink of texts) or brighter than `threshold`.
    int DarkPixelsIn(const engine::Node& node, int threshold) const { return frame_.CountIn(node, threshold, false); }
    // Shares its counting with the dark variant; the last argument picks which side of the
    // threshold counts.
    int LightPixelsIn(const engine::Node& node, int threshold) const { return frame_.CountIn(node, threshold, true); }
    testsupport::FrameCapture frame_;
};

TEST_F(Screenshots, GenericDialog) {
    Capture("background");
    // Saved as a number because the capture of the dialog replaces these pixels. If the background
    // reads 150 here, the same point must later read below 110.
    const int light = At(40, 40).Brightness();
    EXPECT_GT(light, 120) << "the game's background is a light picture";
    UI::DialogContext::PushDialog("重新开始", "确定要重新开始这一局吗？", nullptr, nullptr, false);
    Host().RunFor(0.6);
    Capture("DialogView");
    engine::Node* view = View(UIType::DialogView);
    EXPECT_LT(At(40, 40).Brightness(), light - 40) << "the backdrop darkens the screen around the card";
    // Halfway across the 1080 wide design and 100 pixels below its middle.
    const Rgb card = At(540, 1060);
    EXPECT_GT(card.Brightness(), 200) << "the cream card is drawn in the middle";
    // Asks for a number of dark pixels rather than exact glyphs, so the check shows that text is
    // drawn without depending on its precise shape.
    EXPECT_GT(DarkPixelsIn(*view->Find("Panel/Content"), 160), 40) << "the body text is inked";
    EXPECT_GT(LightPixelsIn(*view->Find("Panel/Ribbon/Title"), 230), 40) << "the white title is on the ribbon";
    EXPECT_GT(LightPixelsIn(*view->Find("Panel/BtnOk/Label"), 230), 20) << "the button texts are drawn";
}

TEST_F(Screenshots, ExitConfirmation) {
    // The last argument selects the template to open, here the exit confirmation in place of the
    // generic dialog. The texts are language keys, not finished words.
    auto dialog = std::make_shared<UI::DialogContext>("LB_DIALOG_EXITAFFIRM_TITLE", "LB_DIALOG_EXITAFFIRM_CONTEXT",
                                                      nullptr, nullptr, true, &UIType::ExitAffirmView);
    // The button texts and the close flag are set before the push, so the view is opened with a
    // complete context.
    dialog->okText = "LB_DIALOG_EXITAFFIRM_BTN_OK";
    dialog->centerText = "LB_DIALOG_EXITAFFIRM_BTN_CENTER";
    dialog->hasCloseBtn = false;
    UI::ContextManager::PushContext(dialog, true);
    Host().RunFor(0.6);
    Capture("ExitAffirmView");
    engine::Node* view = View(UIType::ExitAffirmView);
    EXPECT_GT(At(540, 1060).Brightness(), 200);
    EXPECT_GT(DarkPixelsIn(*view->Find("Panel/Content"), 160), 40);
    // Find also returns hidden nodes, as the settings test relies on, so a null result means the
    // button does not exist at all rather than being switched off.
    EXPECT_EQ(view->Find("Panel/BtnClose"), nullptr) << "the exit confirmation has no close button";
}

TEST_F(Screenshots, RobbedNotice) {
    // Values for the named placeholders in the notice's text; they are filled in before the dialog
    // is pushed, so it receives a finished sentence.
    const std::map<std::string, std::string> robbery = {{"name", "夏天的风"}, {"value", "0.56元"}};
    UI::DialogContext::PushDialog("通知", LangProxy::Instance().getText("LB_BATTLE_NOTIFY", robbery), nullptr, nullptr,
                                  false, &UIType::BattleNotifyView);
    Host().RunFor(0.6);
    Capture("BattleNotifyView");
    engine::Node* view = View(UIType::BattleNotifyView);
    // Stops the test here, since the checks below dereference the view.
    ASSERT_NE(view, nullptr);
    EXPECT_GT(At(540, 1100).Brightness(), 200) << "the cream card is drawn in the middle";
    EXPECT_GT(DarkPixelsIn(*view->Find("Panel/Content"), 160), 40) << "the notice is inked";
    EXPECT_GT(LightPixelsIn(*view->Find("Panel/Ribbon/Title"), 230), 40) << "the title is on the ribbon";
    EXPECT_GT(LightPixelsIn(*view->Find("Panel/BtnOk/Label"), 230), 20) << "the confirm button is labelled";
    EXPECT_EQ(view->Find("Panel/BtnCenter"), nullptr) << "one way on: to the battle screen";
}

TEST_F(Screenshots, Toast) {
    // The toast is asked to stay for 2 s, so the capture at 0.6 s falls while it is up.
    UI::ContextManager::PushTip("网络异常:连接超时", 2.0f);
    Host().RunFor(0.6);
    Capture("TipView");
    engine::Node* panel = View(UIType::TipView)->Find("Panel");
    // Measured from the top left like the pixel reader, so its numbers can be passed on directly.
    const engine::Rect box = engine::RectLayout::ScreenRectTopLeft(*panel);
    // As y grows downwards, a top edge beyond 960 puts the whole panel in the lower half.
    EXPECT_GT(box.y, 1920 / 2) << "the toast sits in the lower half";
    // Samples 12 pixels in from the left edge at half height, away from the middle of the text. A
    // box at x 200, y 1300 and 100 high is read at (212, 1350).
    EXPECT_LT(At(int(box.x + 12), int(box.y + box.height / 2)).Brightness(), 90) << "its panel is dark";
    EXPECT_GT(LightPixelsIn(*panel, 230), 40) << "its white text is drawn";
    EXPECT_GT(At(40, 40).Brightness(), 120) << "a toast does not darken the screen";
}

// Something that can vibrate, or not.
class FakeVibrator : public HapticDevice {
public:
    // Availability is fixed for the object's life, so the settings test installs a new one for
    // each case.
    explicit FakeVibrator(bool available) : available_(available) {}
    bool IsAvailable() override { return available_; }
    void Pulse() override {}

private:
    bool available_;
};

// The switches are drawn with their labels; the vibration row shows only when something can vibrate.
TEST_F(Screenshots, Settings) {
    for (const bool vibrates : {true, false}) {
        SCOPED_TRACE(vibrates ? "a vibrator" : "nothing to vibrate");
        // Installed before the settings are pushed, so the view opens with this device already in
        // place.
        HapticDevice::Install(std::make_shared<FakeVibrator>(vibrates));
        UI::ContextManager::PushContext(std::make_shared<UI::SettingContext>(), true);
        Host().RunFor(0.6);
        // Separate names keep the second round from overwriting the first picture.
        Capture(vibrates ? "SettingView" : "SettingView_novibration");
        engine::Node* view = View(UIType::SettingView);
        for (const char* row : {"Panel/Switches/Sound", "Panel/Switches/Music", "Panel/Switches/Vibration"}) {
            // Without a vibrator this is true for sound and music and false for vibration alone.
            const bool shown = vibrates || std::string(row) != "Panel/Switches/Vibration";
            // Looks at the parents as well, so the knob counts as hidden when its whole row is
            // switched off. For a visible row it also demands that the switch stands at on.
            EXPECT_EQ(view->Find(std::string(row) + "/Switch/On")->ActiveInHierarchy(), shown) << row;
            if (shown) {
                EXPECT_GT(DarkPixelsIn(*view->Find(std::string(row) + "/Label"), 160), 20) << row;
            }
        }
        // Closes the view and gives it time to go, so the next round opens the settings anew with
        // the other device.
        UI::ContextManager::Instance().Pop(UIType::SettingView, true);
        Host().RunFor(0.6);
    }
    // The installed device is shared beyond this test, so the fake is taken out again.
    HapticDevice::Install(nullptr);
}

}  // namespace
