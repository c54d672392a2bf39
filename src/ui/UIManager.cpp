/*
 * Builds views from templates under one canvas root and keeps them stacked in sibling order. The
 * constructor finds or makes the root and the UI camera; GetSingleUI then reuses the live instance
 * of an entry or makes one from the cached template. On a refresh it runs InitLayer, then
 * InitCanvas, which moves the view to the end and has RefreshActiveOrdering renumber all views,
 * and last it dispatches the cut-out event. Nodes are held by handle, so a view destroyed
 * elsewhere reads as absent and is built anew at the next request.
 */
#include "ui/UIManager.h"

#include "analytics/AnalyticsTool.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/resources/Resources.h"
#include "engine/template/Instantiate.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Text.h"
#include "lang/LangProxy.h"
#include "media/ButtonAudio.h"
#include "ui/BaseAutoLayer.h"
#include "bus/EventManager.h"
#include "util/EngineExtension.h"

#include <filesystem>
#include <map>

namespace UI {

namespace {

// The current scene is searched first, so its own node wins over one of the same name that was
// kept across scene loads.
engine::Node* FindByName(engine::Engine& engine, std::string_view name) {
    if (engine::Node* found = engine.SceneRoot().FindChildByName(name)) return found;
    return engine.PersistentRoot().FindChildByName(name);
}

// Depth-first search below root, which is not tested itself. A node being destroyed is skipped
// with its whole subtree, so the result is not about to vanish.
engine::Node* FindTagged(engine::Node& root, std::string_view tag) {
    for (engine::Node* child : root.Children()) {
        if (child->IsBeingDestroyed()) continue;
        if (child->CompareTag(tag)) return child;
        if (engine::Node* found = FindTagged(*child, tag)) return found;
    }
    return nullptr;
}

std::vector<engine::Node*> LiveChildren(const engine::Node& node) {
    // Works on a copy, so the node's own child list is untouched and the sibling order is kept.
    std::vector<engine::Node*> live = node.Children();
    std::erase_if(live, [](const engine::Node* child) { return child->IsBeingDestroyed(); });
    return live;
}

// The template file of a view that could not be made, as the log names it.
std::string TemplateFileProblem(const UIType& uiType) {
    // An empty path means that no template file was found, so the expected one is spelled out:
    // "View/HomeView" becomes "View/HomeView.json" under the resource root. A file that does exist
    // must have failed while loading or instancing.
    const std::filesystem::path file = engine::Resources::Locate<engine::Template>(uiType.Path);
    if (file.empty())
        return (engine::Resources::Root() / (std::string(uiType.Path) + ".json")).string() + " is missing";
    return file.string() + " cannot be made into the view";
}

// The player's message when a screen's own file is damaged: a plain text over everything, needing no template.
void ShowDamagedFilesMessage(engine::Node& canvasRoot, const UIType& uiType) {
    constexpr const char* kNodeName = "DamagedFilesMessage";
    for (engine::Node* child : LiveChildren(canvasRoot))
        if (child->Name() == kNodeName) return;  // one is enough

    const std::map<std::string, std::string> file{{"file", std::string(uiType.Path)}};
    std::string message = LangProxy::Instance().getText(LangProxy::LB_DAMAGED_FILES, file);
    // No language table either: the English text.
    if (message.empty() || message == LangProxy::LB_DAMAGED_FILES)
        message = "The game's files are damaged (" + std::string(uiType.Path) + "). Please reinstall the game.";

    engine::Node* root = canvasRoot.CreateChild(kNodeName);
    auto* canvas = root->AddComponent<engine::Canvas>();
    canvas->SetOverrideSorting(true);
    canvas->SetSortingLayerName(UIManager::LAYER_FORWARD_UI);
    // Far above the views, which get 100 per place: only the 1000th place would reach this order.
    canvas->SetSortingOrder(100000);
    engine::Node* textNode = root->CreateChild("Text");
    engine::RectTransform& rect = textNode->Transform();
    rect.anchorMin = {0.0f, 0.0f};
    rect.anchorMax = {1.0f, 1.0f};
    // The anchors span the parent, so the size is relative to it: a parent 1080 wide leaves 920
    // for the text.
    rect.sizeDelta = {-160.0f, -160.0f};  // a margin all round
    auto* text = textNode->AddComponent<engine::Text>(message);
    text->SetFontSize(56);
    text->SetAlignment(engine::TextAnchor::MiddleCenter);
    text->SetColor(engine::Color{0.25f, 0.16f, 0.10f, 1.0f});
    root->SetLayerRecursively(UIManager::LAYER_FORWARD_UI_INDEX);
}

engine::Node* TopLevelOf(engine::Node* node) {
    while (node && node->Parent()) node = node->Parent();
    return node;
}

}  // namespace

UIManager::UIManager() {
    // Without an engine both handles stay unset, and GetSingleUI then logs an error and returns
    // nullptr.
    engine::Engine* engine = engine::Engine::Current();
    if (!engine) {
        engine::Log::Error("UIManager: made without an engine; no view can be shown");
        return;
    }
    engine::Node* canvas = FindByName(*engine, CANVAS_ROOT_NAME);
    engine::Node* cameraNode = FindTagged(engine->SceneRoot(), UI_CAMERA_TAG);
    if (!cameraNode) cameraNode = FindTagged(engine->PersistentRoot(), UI_CAMERA_TAG);
    // Only the missing one is made; a canvas root or camera node that was found is kept and used
    // with the new one.
    if (!canvas || !cameraNode) {
        // A scene without the UI root still gets a working one rather than no screens at all.
        engine::Log::Warning("UIManager: the scene has no CanvasRoot or no camera tagged uiCamera; made them");
        engine::Node* uiRoot = engine->CreateNode("UIRoot");
        if (!cameraNode) {
            cameraNode = uiRoot->CreateChild("UICamera");
            cameraNode->SetTag(UI_CAMERA_TAG);
        }
        if (!canvas) canvas = uiRoot->CreateChild(CANVAS_ROOT_NAME);
    }
    engine::Camera* camera = cameraNode->GetComponent<engine::Camera>();
    if (!camera) {
        camera = cameraNode->AddComponent<engine::Camera>();
        // A camera added here draws just the layer that InitLayer puts views on. A camera that was
        // already there keeps its own mask.
        camera->SetCullingMask(engine::Layers::Bit(GameLayers::ForwardUI));
    }
    _canvas = canvas->GetHandle();
    _uiCamera = engine::HandleOf(camera);

    // Both live for the whole run: the objects that carry them survive scene loads.
    for (engine::Node* top : {TopLevelOf(canvas), TopLevelOf(cameraNode)})
        if (top && !top->IsPersistent()) top->MarkPersistent();

    // Whatever was placed under the root at design time goes: views come only from GetSingleUI.
    for (engine::Node* child : canvas->Children()) engine::Destroy(child);
}

engine::Node* UIManager::CanvasRoot() const { return _canvas.Get(); }

engine::Camera* UIManager::UICamera() const { return _uiCamera.Get(); }

engine::Node* UIManager::LiveView(const UIType& uiType) const {
    // The key is the entry's address, so two entries with equal paths would still have separate
    // instances. A dead handle may stay in the map until GetSingleUI overwrites it.
    auto found = _UIDict.find(&uiType);
    if (found == _UIDict.end() || !found->second.IsAlive()) return nullptr;
    return found->second.Get();
}

engine::Node* UIManager::GetSingleUI(const UIType& uiType, bool refreshLayer) {
    engine::Node* root = LiveView(uiType);
    if (!root) {
        engine::Node* canvas = _canvas.Get();
        if (!canvas || canvas->IsBeingDestroyed()) {
            engine::Log::Error("UIManager: the canvas root is gone; cannot show " + uiType.ToString());
            return nullptr;
        }
        std::shared_ptr<const engine::Template> asset;
        // The template outlives its instances: when a view was destroyed, the next request
        // instances it again without loading the file.
        if (auto cached = _Assets.find(&uiType); cached != _Assets.end()) asset = cached->second;
        if (!asset) asset = engine::Resources::Load<engine::Template>(uiType.Path);
        if (asset) {
            // Stored only after a successful load, so a failed one is tried again at the next
            // request.
            _Assets[&uiType] = asset;
            root = engine::Instantiate(asset, canvas, true, std::string(uiType.Name));
        }
        if (!root) {
            engine::Log::Error("Load ui asset object failure:" + std::string(uiType.Path) + " (" +
                               TemplateFileProblem(uiType) + ")");
            // Without the screen the player would face an empty page: say what is wrong instead.
            ShowDamagedFilesMessage(*canvas, uiType);
            return nullptr;
        }
        _UIDict[&uiType] = root->GetHandle();
    } else {
        InitButtonAudio(*root);
    }

    // InitLayer comes first and InitCanvas reuses the canvas it added. The event goes out last,
    // when the view already has its final place. Without refreshLayer the view's place and canvas
    // are left alone.
    if (refreshLayer) {
        InitLayer(uiType, *root);
        InitCanvas(uiType, *root);
        EventParams params;
        params.cutoutConfig_param1 = uiType.cutoutConfig;
        EventManager::Instance().DispatchUIEvent(EventID::UI_UPDATE_CUTOUT, params);
    }
    return root;
}

void UIManager::InitLayer(const UIType&, engine::Node& root) {
    // Components are fetched before they are added, so repeated refreshes of a view do not pile up
    // canvases or raycasters.
    auto* canvas = GetOrAddComponent<engine::Canvas>(&root);
    canvas->SetOverrideSorting(true);
    canvas->SetSortingLayerName(LAYER_FORWARD_UI);
    GetOrAddComponent<engine::GraphicRaycaster>(&root);
    root.SetLayerRecursively(LAYER_FORWARD_UI_INDEX);
}

void UIManager::InitCanvas(const UIType& uiType, engine::Node& root) {
    engine::Node* canvasRoot = _canvas.Get();
    // The move must come before the count below, which stands for this view's own place. A root
    // parented elsewhere is not moved.
    if (canvasRoot && root.Parent() == canvasRoot) root.SetAsLastSibling();
    // With three live views the moved one is third and gets 3 * 100 = 300, the same value
    // RefreshActiveOrdering works out as 2 * 100 + 100. When the canvas root is gone, the count is
    // 1 and the order 100.
    const int count = canvasRoot ? int(LiveChildren(*canvasRoot).size()) : 1;

    auto* canvas = GetOrAddComponent<engine::Canvas>(&root);
    const bool overlay = uiType.canvansConfig.cameraType == CameraType::Overlay;
    canvas->SetRenderMode(overlay ? engine::RenderMode::ScreenSpaceOverlay : engine::RenderMode::ScreenSpaceCamera);
    canvas->SetWorldCamera(_uiCamera.Get());
    canvas->SetSortingLayerName(LAYER_FORWARD_UI);
    canvas->SetSortingOrder(count * 100);
    canvas->SetOverrideSorting(true);

    auto* scaler = GetOrAddComponent<engine::CanvasScaler>(&root);
    scaler->SetUiScaleMode(engine::ScaleMode::ScaleWithScreenSize);
    scaler->SetReferenceResolution({1080.0f, 1920.0f});
    scaler->SetScreenMatchMode(uiType.canvansConfig.screenMatchMode);
    scaler->SetMatchWidthOrHeight(uiType.canvansConfig.matchWidthOrHeight);

    GetOrAddComponent<engine::GraphicRaycaster>(&root);
    // Moving one view shifts the others: when the first of three goes to the end, the former
    // second must drop from 200 to 100 and the third from 300 to 200.
    RefreshActiveOrdering();
}

void UIManager::RefreshActiveOrdering() {
    engine::Node* canvasRoot = _canvas.Get();
    if (!canvasRoot) return;
    // Places count only live views: left-overs destroyed this frame are still children until its end.
    int index = 0;
    for (engine::Node* child : LiveChildren(*canvasRoot)) {
        // The index advances before the canvas check, so a child without a canvas still uses up a
        // place: the third child gets 300 whatever the second one is.
        const int order = index++ * 100 + 100;
        auto* canvas = child->GetComponent<engine::Canvas>();
        if (!canvas) continue;
        canvas->SetSortingOrder(order);
        // Inactive layers are included, so parts that are hidden now already have the right order
        // when they are shown.
        for (BaseAutoLayer* layer : child->GetComponentsInChildren<BaseAutoLayer>(true)) layer->RefreshLayer(order);
    }
}

void UIManager::InitButtonAudio(engine::Node& root) {
    for (engine::Button* button : root.GetComponentsInChildren<engine::Button>(true)) {
        engine::Node& node = button->GetNode();
        // The marker counts only on the button's own node, not on a parent.
        if (node.GetComponent<ButtonAudioIgnore>()) continue;
        GetOrAddComponent<ButtonAudio>(&node);
    }
}

}  // namespace UI

namespace UI {

void UIManager::SendAnalytics(const std::string& name, const std::vector<std::string>& args) {
    AnalyticsTool::inst().EventBuild(name, args);
}

void UIManager::SendAnalytics(const std::string& name, const std::map<std::string, std::any>& args) {
    // Hands over the address of the caller's map, not a copy, so the pointer is good only while
    // that map lives.
    AnalyticsTool::inst().EventBuild(name, &args);
}

}  // namespace UI
