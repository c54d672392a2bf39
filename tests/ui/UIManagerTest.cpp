/*
 * Exercises UIManager with probe views whose templates the tests write themselves. GetSingleUI
 * turns an entry into one live node under the canvas root, built from a template that is read once
 * and then kept. Passing true also brings the view to the front, which reorders the views' sorting
 * and announces the cut-out colour; passing false just fetches it. The probes record their
 * callbacks in a journal, which shows how often a view was really created. Templates must be
 * written before the first fetch, or the load fails and is logged.
 */
#include "ViewTestSupport.h"

#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/GraphicRaycaster.h"
#include "media/AudioManager.h"
#include "media/ButtonAudio.h"
#include "engine/input/EventSystem.h"
#include "ui/GameLayers.h"
#include "ui/CanvasLayer.h"
#include "bus/EventManager.h"
#include "ui/ParticleLayer.h"
#include "engine/render/ParticleSystem.h"

#include <memory>
#include <vector>

namespace {

using UI::UIType;

class UIManagerTest : public uitest::ViewTest {};

TEST_F(UIManagerTest, OneInstancePerEntryAndOneTemplateLoad) {
    WriteProbe(UIType::HomeView);
    WriteProbe(UIType::SettingView);
    engine::Node* first = Ui().GetSingleUI(UIType::HomeView, true);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Name(), "HomeView");
    EXPECT_EQ(first->Parent(), Ui().CanvasRoot());

    UI::ContextManager::PushContext(std::make_shared<UI::SettingContext>(), true);  // another view on top
    // The resource cache forgets the file; only the manager's own template cache can spare a second read.
    engine::Resources::ClearCache();
    // Counted after SettingView has loaded, so that its read is not mistaken for a second read of
    // HomeView.
    const std::size_t reads = engine::Resources::FileReads();
    engine::Node* second = Ui().GetSingleUI(UIType::HomeView, true);
    EXPECT_EQ(second, first);
    EXPECT_EQ(engine::Resources::FileReads(), reads) << "the second fetch must not load the template again";
    // HomeView has one OnInit despite two fetches, and no OnEnter because it was fetched directly;
    // SettingView was pushed on the stack and so entered.
    EXPECT_EQ(uitest::Journal(), (std::vector<std::string>{"HomeView.OnInit", "SettingView.OnInit",
                                                           "SettingView.OnEnter"}));
}

TEST_F(UIManagerTest, DestroyedInstanceIsRebuiltFromTheCachedTemplate) {
    WriteProbe(UIType::HomeView);
    engine::Node* first = Ui().GetSingleUI(UIType::HomeView, true);
    ASSERT_NE(first, nullptr);
    // Taken while the node is alive. The raw pointer dangles after the destruction, and a new node
    // could even reuse its address, so the later checks compare handles.
    const engine::Handle<engine::Node> old = first->GetHandle();
    engine::Resources::ClearCache();
    const std::size_t reads = engine::Resources::FileReads();

    engine::Destroy(first);  // someone else destroys it
    Frames(1);
    ASSERT_FALSE(old);
    engine::Node* rebuilt = Ui().GetSingleUI(UIType::HomeView, false);
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_NE(rebuilt->GetHandle(), old);
    EXPECT_EQ(rebuilt->Name(), "HomeView");
    EXPECT_EQ(engine::Resources::FileReads(), reads);
    // Two OnInit calls show a new instance, while the unchanged read count above shows that it
    // came from the kept template.
    EXPECT_EQ(uitest::Journal(), (std::vector<std::string>{"HomeView.OnInit", "HomeView.OnInit"}));
}

TEST_F(UIManagerTest, MissingTemplateIsLoggedAndNothingIsCached) {
    engine::LogCapture log;
    EXPECT_EQ(Ui().GetSingleUI(UIType::TimesUpView, true), nullptr);
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "Load ui asset object failure:View/Dialogs/TimesUpView"), 1u);
    // Once it exists, it is loaded: the failure was not remembered.
    WriteProbe(UIType::TimesUpView);
    EXPECT_NE(Ui().GetSingleUI(UIType::TimesUpView, true), nullptr);
}

TEST_F(UIManagerTest, ViewsSortByTheirPlaceAndAutoLayersFollow) {
    // The second view carries a nested canvas at sibling index 2 and particles under a group at index 1.
    const nlohmann::json nested = nlohmann::json::array({
        {{"name", "A"}},
        {{"name", "Sparks"}, {"components", {{{"type", "ParticleLayer"}}}},
         {"children", {{{"name", "Burst"}, {"components", {{{"type", "ParticleSystem"}}}}}}}},
        {{"name", "Badge"}, {"components", {{{"type", "Canvas"}}, {{"type", "CanvasLayer"}}}}},
    });
    // Templates are written for all three views first; the order of the fetches below, not of the
    // writes, decides their places.
    WriteProbe(UIType::HomeView);
    WriteProbe(UIType::PauseView, "ProbeView", nested);
    WriteProbe(UIType::TipView);
    engine::Node* home = Ui().GetSingleUI(UIType::HomeView, true);
    engine::Node* pause = Ui().GetSingleUI(UIType::PauseView, true);
    engine::Node* tip = Ui().GetSingleUI(UIType::TipView, true);
    ASSERT_TRUE(home && pause && tip);

    struct Case {
        engine::Node* view;
        int order;
    };
    // A view's order is its place counted from 1, times 100, so the places 1, 2 and 3 give 100,
    // 200 and 300. The gap leaves room for nested canvases and particles between one view and the
    // next.
    for (const Case& c : {Case{home, 100}, Case{pause, 200}, Case{tip, 300}}) {
        auto* canvas = c.view->GetComponent<engine::Canvas>();
        ASSERT_NE(canvas, nullptr) << c.view->Name();
        EXPECT_EQ(canvas->SortingOrder(), c.order) << c.view->Name();
        EXPECT_EQ(canvas->SortingLayerName(), "ForwardUI");
        EXPECT_TRUE(canvas->OverrideSorting());
        EXPECT_NE(c.view->GetComponent<engine::GraphicRaycaster>(), nullptr);
        EXPECT_EQ(c.view->Layer(), UI::GameLayers::ForwardUI);
    }
    auto* badge = pause->Find("Badge")->GetComponent<engine::Canvas>();
    // The view's order plus the sibling index plus one: 200 + 2 + 1 = 203.
    EXPECT_EQ(badge->SortingOrder(), 203);
    EXPECT_EQ(badge->SortingLayerName(), "ForwardUI");
    auto* burst = pause->Find("Sparks/Burst")->GetComponent<engine::ParticleSystem>();
    // The burst takes its order from the group that carries the ParticleLayer, at sibling index 1:
    // 200 + 1 + 1 = 202. It therefore draws above the view's own canvas and below the badge.
    EXPECT_EQ(burst->SortingOrder(), 202);
    EXPECT_EQ(burst->SortingLayerName(), "ForwardUI");
    EXPECT_EQ(pause->Find("Sparks/Burst")->Layer(), UI::GameLayers::ForwardUI) << "every descendant draws on ForwardUI";

    // Bringing the first view up again moves everyone down a place.
    Ui().GetSingleUI(UIType::HomeView, true);
    EXPECT_EQ(pause->GetComponent<engine::Canvas>()->SortingOrder(), 100);
    // The nested canvas follows its view without being fetched again: 100 + 2 + 1 = 103.
    EXPECT_EQ(badge->SortingOrder(), 103);
    EXPECT_EQ(tip->GetComponent<engine::Canvas>()->SortingOrder(), 200);
    EXPECT_EQ(home->GetComponent<engine::Canvas>()->SortingOrder(), 300);
}

TEST_F(UIManagerTest, OverlayEntriesDrawOverTheScreenOthersThroughTheUiCamera) {
    struct Case {
        // Held by reference because entries are told apart by address; a copy would be another
        // entry to the manager.
        const UIType& entry;
        engine::RenderMode mode;
    };
    const Case cases[] = {
        {UIType::TipView, engine::RenderMode::ScreenSpaceOverlay},
        {UIType::HomeView, engine::RenderMode::ScreenSpaceCamera},
        {UIType::ExitAffirmView, engine::RenderMode::ScreenSpaceCamera},
    };
    for (const auto& c : cases) {
        WriteProbe(c.entry);
        engine::Node* root = Ui().GetSingleUI(c.entry, true);
        ASSERT_NE(root, nullptr);
        auto* canvas = root->GetComponent<engine::Canvas>();
        EXPECT_EQ(canvas->GetRenderMode(), c.mode) << c.entry.ToString();
        // The camera is assigned in overlay mode as well; the mode decides whether it is used,
        // which is why RenderCamera below is null for an overlay.
        EXPECT_EQ(canvas->WorldCamera(), camera_);
        const bool overlay = c.mode == engine::RenderMode::ScreenSpaceOverlay;
        EXPECT_EQ(canvas->RenderCamera(), overlay ? nullptr : camera_) << c.entry.ToString();
        auto* scaler = root->GetComponent<engine::CanvasScaler>();
        ASSERT_NE(scaler, nullptr);
        EXPECT_EQ(scaler->UiScaleMode(), engine::ScaleMode::ScaleWithScreenSize);
        EXPECT_EQ(scaler->ReferenceResolution(), (engine::Vector2{1080, 1920}));
        EXPECT_EQ(scaler->GetScreenMatchMode(), engine::ScreenMatchMode::Expand);
        EXPECT_EQ(scaler->MatchWidthOrHeight(), 1.0f);
    }
}

TEST_F(UIManagerTest, ButtonsGetTheirClickSoundUnlessMarked) {
    WriteProbe(UIType::HomeView, "ProbeView",
               {uitest::ButtonNode("Start"), uitest::ButtonNode("Quiet", "ButtonAudioIgnore"),
                {{"name", "Hidden"}, {"active", false}, {"children", {uitest::ButtonNode("Deep")}}}});
    // Pushing fetches the view through the manager, which gives its buttons their sound component
    // on the way. The set covers a normal button, a marked one and one under an inactive parent.
    UI::ContextManager::PushContext(std::make_shared<UI::BaseContext>(UIType::HomeView), true);
    engine::Node* home = View(UIType::HomeView);
    ASSERT_NE(home, nullptr);
    // Within the push that made the view: the stack fetches it again.
    EXPECT_NE(home->Find("Start")->GetComponent<ButtonAudio>(), nullptr);
    EXPECT_NE(home->Find("Hidden/Deep")->GetComponent<ButtonAudio>(), nullptr) << "inactive buttons too";
    EXPECT_EQ(home->Find("Quiet")->GetComponent<ButtonAudio>(), nullptr);

    // A second pass over the same view must not add a second component, or one click would sound
    // twice.
    Ui().InitButtonAudio(*home);  // adding is idempotent
    EXPECT_EQ(home->Find("Start")->GetComponents<ButtonAudio>().size(), 1u);
    EXPECT_EQ(home->Find("Quiet")->GetComponent<ButtonAudio>(), nullptr);
}

TEST_F(UIManagerTest, AClickSoundsUnlessTheButtonIsMarked) {
    nlohmann::json quiet = uitest::ButtonNode("Quiet", "ButtonAudioIgnore");
    // Placed 400 units down to keep the tap areas of the two buttons apart.
    quiet["rect"]["anchoredPosition"] = {0, -400};
    quiet["components"].push_back({{"type", "ButtonAudio"}});  // attached by hand: still silent
    WriteProbe(UIType::HomeView, "ProbeView", {uitest::ButtonNode("Start"), quiet});
    UI::ContextManager::PushContext(std::make_shared<UI::BaseContext>(UIType::HomeView), true);
    auto& events = engine::EventSystem::Of(Engine());
    auto* audio = corvan::AudioManager::Instance();
    ASSERT_NE(audio, nullptr);
    // A baseline rather than zero, so that requests made before the taps do not matter. The marked
    // button is tapped first and must leave the count as it is.
    const std::size_t before = audio->Requests().size();
    ASSERT_TRUE(events.InjectTapOnNode(*View(UIType::HomeView)->Find("Quiet")));
    Frames(2);
    EXPECT_EQ(audio->Requests().size(), before);
    ASSERT_TRUE(events.InjectTapOnNode(*View(UIType::HomeView)->Find("Start")));
    Frames(2);
    ASSERT_EQ(audio->Requests().size(), before + 1);
    EXPECT_EQ(audio->Requests().back().id, corvan::eAudioId::audio_btn);
    EXPECT_TRUE(audio->Requests().back().isCheckMuted);
}

TEST_F(UIManagerTest, RefreshAnnouncesTheEntrysCutoutColour) {
    std::vector<UI::CutoutConfig> seen;
    // The handler keeps a reference to the local vector, and the same object is passed again below
    // to take it off the bus.
    const UI::UIEventHandler handler{[&seen](const UI::UIEvent& event) {
        if (event.m_eventParams.cutoutConfig_param1) seen.push_back(*event.m_eventParams.cutoutConfig_param1);
    }};
    UI::EventManager::Instance().AddUIEventListener(UI::EventID::UI_UPDATE_CUTOUT, handler);
    WriteProbe(UIType::HomeView);
    Ui().GetSingleUI(UIType::HomeView, true);
    Ui().GetSingleUI(UIType::HomeView, false);  // a plain fetch announces nothing
    // Removed before the first ASSERT, which returns from the test on failure and would leave the
    // bus holding a handler whose vector is gone.
    UI::EventManager::Instance().RemoveUIEventListener(UI::EventID::UI_UPDATE_CUTOUT, handler);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], UIType::HomeView.cutoutConfig);
}

TEST_F(UIManagerTest, CanvasRootAndUiCameraSurviveSceneLoadsAndDesignLeftoversGo) {
    engine::Node* root = Engine().Find("UIRoot/CanvasRoot");
    ASSERT_NE(root, nullptr);
    // Added before Ui() is called, because setting up the manager clears what it finds under the
    // root.
    engine::Node* leftover = root->CreateChild("PlacedAtDesignTime");
    UI::UIManager& ui = Ui();
    EXPECT_EQ(ui.CanvasRoot(), root);
    EXPECT_EQ(ui.UICamera(), camera_);
    EXPECT_TRUE(root->IsPersistent());
    // Destruction is only marked at this point, so the pointer can still be read; after the frame
    // below the child is gone and the count is 0.
    EXPECT_TRUE(leftover->IsBeingDestroyed());

    Engine().ClearScene();  // a scene switch
    Frames(1);
    EXPECT_EQ(ui.CanvasRoot(), root);
    EXPECT_EQ(ui.UICamera(), camera_);
    // The root itself outlives the scene, but it comes out empty.
    EXPECT_EQ(root->ChildCount(), 0u);
}

// Starts from the plain headless host instead of the view fixture, so no canvas root is laid out
// beforehand.
class UIManagerWithoutRoot : public uitest::HeadlessTest {};

TEST_F(UIManagerWithoutRoot, MakesTheRootWhenTheSceneHasNone) {
    // Opened before the first call to Instance, since the warning is logged while the manager sets
    // itself up.
    engine::LogCapture log;
    UI::UIManager& ui = UI::UIManager::Instance();
    ASSERT_NE(ui.CanvasRoot(), nullptr);
    ASSERT_NE(ui.UICamera(), nullptr);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning, "no CanvasRoot"), 1u);
    EXPECT_TRUE(ui.CanvasRoot()->IsPersistent());
    EXPECT_TRUE(ui.UICamera()->GetNode().CompareTag("uiCamera"));
    EXPECT_TRUE(ui.UICamera()->DrawsLayer(UI::GameLayers::ForwardUI));
    // The UI camera draws the ForwardUI layer and leaves OutUI out, so nodes on that layer do not
    // show through it.
    EXPECT_FALSE(ui.UICamera()->DrawsLayer(UI::GameLayers::OutUI));
}

}  // namespace
