#pragma once
// The context stack and the UI manager under test: a headless host with the UI root (a "CanvasRoot" and a
// camera tagged "uiCamera" drawing "ForwardUI"), view templates written to a resource folder of the test's own,
// probe views that journal every lifecycle call, and the analytics events the framework sent.

#include "UiTestSupport.h"

#include "analytics/AnalyticsServices.h"
#include "engine/anim/Animator.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/resources/Resources.h"
#include "engine/template/ComponentRegistry.h"
#include "support/TestFiles.h"
#include "ui/AnimateView.h"
#include "ui/BaseView.h"
#include "ui/ContextManager.h"
#include "ui/UIComponents.h"
#include "ui/SettingContext.h"
#include "ui/UIManager.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace uitest {

// Every lifecycle call of a probe view, as "<view object name>.<call>", in order.
inline std::vector<std::string>& Journal() {
    static std::vector<std::string> lines;
    return lines;
}

// A plain view that journals its lifecycle and otherwise does what the base does.
class ProbeView : public UI::BaseView {
public:
    void OnInit() override {
        BaseView::OnInit();
        Note("OnInit");
    }
    void OnEnter(ContextPtr context) override {
        BaseView::OnEnter(context);
        Note("OnEnter");
    }
    void OnExit(ContextPtr context) override {
        BaseView::OnExit(context);
        Note("OnExit");
    }
    void OnPause(ContextPtr context) override {
        BaseView::OnPause(context);
        Note("OnPause");
    }
    void OnResume(ContextPtr context) override {
        BaseView::OnResume(context);
        Note("OnResume");
    }

private:
    void Note(const char* call) { Journal().push_back(GetNode().Name() + "." + call); }
};

// An animated view that journals its lifecycle and the ends of its states.
class AnimProbeView : public UI::AnimateView {
public:
    void OnEnter(ContextPtr context) override {
        Note("OnEnter");
        AnimateView::OnEnter(context);
    }
    void OnExit(ContextPtr context) override {
        Note("OnExit");
        AnimateView::OnExit(context);
    }
    void OnPause(ContextPtr context) override {
        Note("OnPause");
        AnimateView::OnPause(context);
    }
    void OnResume(ContextPtr context) override {
        Note("OnResume");
        AnimateView::OnResume(context);
    }
    void OnEnterAnimateEnd(ContextPtr) override { Note("OnEnterAnimateEnd"); }
    void OnPauseAnimateEnd(ContextPtr) override { Note("OnPauseAnimateEnd"); }
    void OnResumeAnimateEnd(ContextPtr) override { Note("OnResumeAnimateEnd"); }
    void OnExitAnimateEnd(ContextPtr) override { Note("OnExitAnimateEnd"); }

private:
    void Note(const char* call) { Journal().push_back(GetNode().Name() + "." + call); }
};

// One analytics event as the services got it.
struct SentEvent {
    std::string name;
    std::map<std::string, std::string> params;
};

class RecordingTalkingData : public ThirdInnerSdk::TalkingDataAgent {
public:
    explicit RecordingTalkingData(std::vector<SentEvent>* sent) : sent_(sent) {}
    void OnEvent(const std::string& eventId, const std::string&, const AnalyticsTexts& params) override {
        sent_->push_back({eventId, params});
    }
    void OnPause() override {}

private:
    std::vector<SentEvent>* sent_;
};
class SilentUMeng : public ThirdInnerSdk::UMengAgent {
public:
    void Init(const std::string&, const std::string&) override {}
    void SetLogEnabled(bool) override {}
    void OnEvent(const std::string&) override {}
    void OnEvent(const std::string&, const AnalyticsTexts&) override {}
};
class SilentReYun : public ThirdInnerSdk::ReYunTracking {
public:
    void Register(const std::string&) override {}
};

// A probe view template: a root with the view component `viewType` and, under it, `children`.
inline nlohmann::json ViewTemplate(const std::string& name, const std::string& viewType = "ProbeView",
                                   nlohmann::json children = nlohmann::json::array(),
                                   nlohmann::json extraComponents = nlohmann::json::array()) {
    nlohmann::json components = nlohmann::json::array({{{"type", viewType}}});
    for (auto& component : extraComponents) components.push_back(component);
    return {{"name", name}, {"rect", {{"stretch", true}}}, {"components", components}, {"children", children}};
}

// A child with a raycast-target image and a button; `marker` adds another component by name.
inline nlohmann::json ButtonNode(const std::string& name, const std::string& marker = "") {
    nlohmann::json components = nlohmann::json::array({{{"type", "Image"}}, {{"type", "Button"}}});
    if (!marker.empty()) components.push_back({{"type", marker}});
    return {{"name", name}, {"rect", {{"sizeDelta", {300, 150}}}}, {"components", components}};
}

class ViewTest : public HeadlessTest {
protected:
    ViewTest() {
        UI::RegisterUIComponents();
        static const bool registered = [] {
            engine::RegisterComponent<ProbeView>("ProbeView").Base<UI::BaseView>();
            engine::RegisterComponent<AnimProbeView>("AnimProbeView").Base<UI::AnimateView>();
            return true;
        }();
        (void)registered;
        engine::Resources::SetRoot(resources_.Path());
        Journal().clear();
        ThirdInnerSdk::SetAnalyticsServices(
            {std::make_shared<SilentUMeng>(), std::make_shared<RecordingTalkingData>(&sent_),
             std::make_shared<SilentReYun>()});
        MakeUiRoot();
    }
    ~ViewTest() override {
        ThirdInnerSdk::SetAnalyticsServices({});
        engine::Resources::SetRoot({});
    }

    // The scene's UI root, as the launch scene has it.
    void MakeUiRoot() {
        engine::Node* uiRoot = Engine().CreateNode("UIRoot");
        engine::Node* cameraNode = uiRoot->CreateChild("UICamera");
        cameraNode->SetTag("uiCamera");
        camera_ = cameraNode->AddComponent<engine::Camera>();
        camera_->SetCullingMask(engine::Layers::Bit(UI::GameLayers::ForwardUI));
        uiRoot->CreateChild("CanvasRoot");
    }

    // Writes a template of the test's resource folder at `path` ("View/HomeView").
    void WriteTemplate(const std::string& path, const nlohmann::json& root) {
        const std::filesystem::path file = resources_.Path() / (path + ".json");
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << root.dump(2);
    }
    // Writes a probe template for `entry` whose root is named after the entry.
    void WriteProbe(const UI::UIType& entry, const std::string& viewType = "ProbeView",
                    nlohmann::json children = nlohmann::json::array()) {
        WriteTemplate(std::string(entry.Path), ViewTemplate(std::string(entry.Name), viewType, std::move(children)));
    }

    UI::UIManager& Ui() { return UI::UIManager::Instance(); }
    UI::ContextManager& Stack() { return UI::ContextManager::Instance(); }
    engine::Node* View(const UI::UIType& entry) { return Ui().LiveView(entry); }

    // Journal lines of calls on probe views, and the events the framework sent, since the last Clear.
    std::vector<std::string> TakeJournal() {
        std::vector<std::string> lines = std::move(Journal());
        Journal().clear();
        return lines;
    }
    std::vector<SentEvent> Events(const std::string& name) const {
        std::vector<SentEvent> found;
        for (const auto& event : sent_)
            if (event.name == name) found.push_back(event);
        return found;
    }
    void ClearEvents() { sent_.clear(); }

    testsupport::TempDir resources_;
    std::vector<SentEvent> sent_;
    engine::Camera* camera_ = nullptr;
};

}  // namespace uitest

namespace uitest {

// A context class of its own for each entry, so that no two test screens count as the same kind.
template <const UI::UIType& Entry>
class EntryContext : public UI::BaseContext {
public:
    EntryContext() : BaseContext(Entry) {}
};

template <const UI::UIType& Entry>
std::shared_ptr<EntryContext<Entry>> Make() {
    return std::make_shared<EntryContext<Entry>>();
}

// An animator controller with the lifecycle states that have a length here (others are left out).
inline nlohmann::json Controller(float enterLength, float exitLength) {
    nlohmann::json clips = nlohmann::json::array();
    nlohmann::json states = nlohmann::json::array({{{"name", "Idle"}}});
    auto add = [&](const char* name, float length) {
        if (length <= 0.0f) return;
        clips.push_back({{"name", name},
                         {"length", length},
                         {"tracks", {{{"path", ""}, {"property", "scale"}, {"keys", {{0, 0.5}, {length, 1}}}}}}});
        states.push_back({{"name", name}});
    };
    add("OnEnter", enterLength);
    add("OnExit", exitLength);
    return {{"clips", clips}, {"states", states}, {"default", "Idle"}};
}

// An animated probe template whose clips "OnEnter" and "OnExit" last as given (0: no such state).
inline nlohmann::json AnimatedTemplate(const std::string& name, float enterLength, float exitLength,
                                       nlohmann::json children = nlohmann::json::array()) {
    return ViewTemplate(name, "AnimProbeView", std::move(children),
                        {{{"type", "Animator"}, {"controller", Controller(enterLength, exitLength)}}});
}

}  // namespace uitest

#include "AdStandInSupport.h"
#include "engine/input/EventSystem.h"
#include "lang/LangProxy.h"

namespace uitest {

// The game's own view templates from the built resource folder, with the Chinese language table loaded.
class RealViews : public ViewTest {
protected:
    RealViews() {
        // Nothing here looks at pixels: drawing would only cost time (the screenshot tests turn it on).
        Engine().SetRenderingEnabled(false);
        engine::Resources::SetRoot(VANTLE_RES_DIR);
        LangProxy& lang = LangProxy::Instance();
        lang.SetLanguageOverride("CHINESESIMPLIFIED");
        bool loaded = false;
        lang.Init([&loaded] { loaded = true; });
        for (int frame = 0; frame < 30 && !loaded; ++frame) Frames(1);
        EXPECT_TRUE(loaded && lang.isInited) << "the language table did not load";
    }
    ~RealViews() override { LangProxy::Instance().SetLanguageOverride(""); }

    // Taps the node at `path` below the live view of `entry`, as a player would, and lets the tap arrive.
    void Tap(const UI::UIType& entry, const std::string& path) {
        engine::Node* view = View(entry);
        ASSERT_NE(view, nullptr) << entry.ToString();
        engine::Node* node = path.empty() ? view : view->Find(path);
        ASSERT_NE(node, nullptr) << path;
        ASSERT_TRUE(engine::EventSystem::Of(Engine()).InjectTapOnNode(*node)) << path << " is not on screen";
        Frames(2);
    }
};

}  // namespace uitest
