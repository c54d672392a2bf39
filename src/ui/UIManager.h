#pragma once
// The UI manager turns registry entries into live views: it loads a view's template on first use, keeps one
// live instance per entry for the whole run under the canvas root "CanvasRoot", gives each view its own canvas
// (sorting layer "ForwardUI", order 100 per place among the root's children, drawn by the UI camera or as a
// screen overlay) and gives every button under a view its click sound. Which views are visible is the context
// stack's business. Made by the launch sequence; reach it by UIManager::Instance(). Main thread only.
//
//   engine::Node* root = UIManager::Instance().GetSingleUI(UIType::SettingView, true);

#include "engine/core/Handle.h"
#include "engine/core/Layers.h"
#include "ui/GameLayers.h"
#include "engine/template/Template.h"
#include "ui/UIType.h"
#include "util/Singleton.h"

#include <any>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class Camera;
class Node;
}  // namespace engine

namespace UI {

class UIManager : public Singleton<UIManager> {
public:
    static constexpr const char* LAYER_FORWARD_UI = "ForwardUI";
    static constexpr int LAYER_FORWARD_UI_INDEX = GameLayers::ForwardUI;
    static constexpr const char* CANVAS_ROOT_NAME = "CanvasRoot";
    static constexpr const char* UI_CAMERA_TAG = "uiCamera";

    // The view root of `uiType`: the live instance, or a new one built from the (cached) template. With
    // `refreshLayer` the view is configured again, brought to the top of the draw order and its cut-out colour
    // announced (UI_UPDATE_CUTOUT). nullptr when the template cannot be loaded ("Load ui asset object failure:"
    // is logged); nothing is cached then.
    engine::Node* GetSingleUI(const UIType& uiType, bool refreshLayer);

    // The root's canvas (added if missing) sorts on its own on "ForwardUI"; it takes pointer hits; the root and
    // everything below it draw on the "ForwardUI" render layer.
    void InitLayer(const UIType& uiType, engine::Node& root);
    // Moves the root to the end of the canvas root and sets up its canvas (overlay or UI camera) and scaler
    // (1080 × 1920, the entry's match rule), then reorders every view.
    void InitCanvas(const UIType& uiType, engine::Node& root);
    // Each view under the canvas root draws at 100 × (its sibling index + 1); its auto-layer components follow.
    void RefreshActiveOrdering();
    // Every button below `root` (inactive ones too) without ButtonAudioIgnore gets a ButtonAudio (once).
    void InitButtonAudio(engine::Node& root);

    // Forward an analytics event: a flat list of name/value strings, or named values.
    static void SendAnalytics(const std::string& name, const std::vector<std::string>& args);
    static void SendAnalytics(const std::string& name, const std::map<std::string, std::any>& args);

    // The canvas root and the UI camera found when the manager was made (nullptr once gone).
    engine::Node* CanvasRoot() const;
    engine::Camera* UICamera() const;
    // The live instance of `uiType` without making one (nullptr when there is none).
    engine::Node* LiveView(const UIType& uiType) const;

private:
    friend class Singleton<UIManager>;
    // Finds "CanvasRoot" and the camera tagged "uiCamera" (making them when the scene has none), keeps the
    // objects carrying them across scene loads, and clears what was left under the root at design time.
    UIManager();

    std::map<const UIType*, std::shared_ptr<const engine::Template>> _Assets;  // template cache, for the run
    std::map<const UIType*, engine::Handle<engine::Node>> _UIDict;            // one live instance per entry
    engine::Handle<engine::Node> _canvas;
    engine::Handle<engine::Camera> _uiCamera;
};

}  // namespace UI
