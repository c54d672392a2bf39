#pragma once
// The base of every view: the component at the root of a view template. The context stack calls its lifecycle
// (OnEnter, OnPause, OnResume, OnExit); concrete views override those to show, animate and hide themselves.
// The base classes never activate a view on entry: a view that hides itself at exit activates itself again in
// OnEnter.
//
// When the view is made (OnInit, from the engine's creation callback) the base wires the author's backdrop
// (mMaskBtn) and close button (mCloseBtn) to close the view, and makes every button below it report a
// "Button_Click" analytics event naming the view and the button, besides the button's own action. Views wire
// their own buttons the same way, in their OnInit:
//
//   BindClick(startBtn, &HomeView::StartGame);

#include "ads/NativeAdType.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/template/Prefab.h"
#include "ui/BaseContext.h"

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace engine {
class Button;
}

namespace UI {

class CutoutSafeArea;

class BaseView : public engine::Component {
public:
    using ContextPtr = std::shared_ptr<BaseContext>;

    // ---- Set by the view's author (template) ----
    std::vector<NativeAdType> nativeAdTypes;   // which native-ad slots this view shows
    engine::Handle<engine::Node> adParent;     // where the slots belong; the view's root unless set
    engine::Handle<engine::Button> mMaskBtn;   // the darkened backdrop: a click closes the view
    engine::Handle<engine::Button> mCloseBtn;  // a close button: a click closes the view

    // ---- Kept by the view ----
    std::map<NativeAdType, engine::Handle<engine::Component>> nativeAdUIs;  // rebuilt when the view is made
    std::vector<engine::Handle<engine::Node>> mCaches;   // copies made through Instantiate
    ContextPtr mContext;                                  // the context the view is showing
    engine::Handle<CutoutSafeArea> safeArea;              // the first safe area below the view, if any
    std::vector<engine::Handle<engine::Button>> btns;     // every button below the view, inactive ones included
    std::string source;  // the view object's name without "(Clone)": the analytics and ad source of the view

    // ---- Lifecycle (the context stack calls these) ----
    // Once, when the view is made.
    virtual void OnInit();
    // Shows every native-ad slot of the view.
    virtual void OnEnter(ContextPtr context);
    // Hides every native-ad slot of the view.
    virtual void OnExit(ContextPtr context);
    virtual void OnPause(ContextPtr context);
    virtual void OnResume(ContextPtr context);
    // The back key came while this view is the top of the context stack (toasts aside): true when the view took
    // it, so nothing below acts on the same press. The base presses BackKeyButton when it is shown.
    virtual bool OnBackKey();
    // The button the back key presses: the close button unless the view names its own.
    virtual engine::Button* BackKeyButton();
    // Deactivates the view, then pops `uIType` with resume.
    virtual void UIPopSelf(const UIType& uIType);
    // UIPopSelf(true).
    virtual void UIPopSelf();
    // Pops this view's own context's entry.
    virtual void UIPopSelf(bool needResume);

    void SetContext(ContextPtr context) { mContext = std::move(context); }
    // Activates or deactivates the view's root, only when its own flag differs.
    void SetActive(bool active);
    // Destroys the view's root (at the end of the frame).
    void DestroySelf();
    // Shows or hides this view's slot of `kind`, if it has one.
    void ShowNaitve(NativeAdType kind);
    void HideNative(NativeAdType kind, bool needUnReady);
    // Makes a copy of `prefab` under `parent` (local layout kept) and remembers it for ClearCaches.
    engine::Node* Instantiate(const engine::Prefab& prefab, engine::Node* parent);
    // Destroys every copy made through Instantiate.
    void ClearCaches();
    // Music at full volume (true) or silent (false), through the audio manager.
    void SetMusic(bool value);
    // Analytics events of this view: a flat name/value list, or named values.
    void SendAnalytics(const std::string& name, const std::vector<std::string>& args);
    void SendAnalytics(const std::string& name, const std::map<std::string, std::any>& args);

protected:
    BaseView() = default;
    // Presses `button` when it is shown and interactable (the back key's answer); false when it could not.
    static bool PressIfShown(engine::Button* button);
    void Awake() override { OnInit(); }

    // A click of `button` calls `action` on this view. The handler holds the view by handle: a button that
    // outlives its view then does nothing. False (and nothing wired) when the button is not set.
    template <class View>
    bool BindClick(const engine::Handle<engine::Button>& button, void (View::*action)());
    bool BindClick(const engine::Handle<engine::Button>& button, std::function<void(BaseView&)> action);

private:
    void OnAnyButtonClick(const engine::Button& button);
};

template <class View>
bool BaseView::BindClick(const engine::Handle<engine::Button>& button, void (View::*action)()) {
    static_assert(std::is_base_of_v<BaseView, View>, "BindClick wires a view's own member");
    return BindClick(button, [action](BaseView& view) {
        if (auto* self = dynamic_cast<View*>(&view)) (self->*action)();
    });
}

}  // namespace UI
