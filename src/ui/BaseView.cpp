/*
 * Wires a view's buttons and native-ad slots when it is made, and gives concrete views their
 * default answers to the context stack. OnInit collects the buttons and asks the slot provider for
 * one component per ad type; OnEnter and OnExit then show and hide what it stored. Closing goes
 * through ContextManager, which needs the entry to pop: either passed in or taken from mContext,
 * so SetContext has to come before the closing calls that take no entry.
 */
#include "ui/BaseView.h"

#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "media/AudioManager.h"
#include "ui/ContextManager.h"
#include "ui/CutoutSafeArea.h"
#include "ui/NativeAdSlot.h"
#include "ui/UIManager.h"

#include <algorithm>

namespace UI {

namespace {
// The map holds plain component handles. A component that is gone and one that is no NativeAdSlot
// both give null, so callers need a single test.
NativeAdSlot* SlotOf(const engine::Handle<engine::Component>& handle) {
    return dynamic_cast<NativeAdSlot*>(handle.Get());
}

// Removes every occurrence, not just the last: "Shop(Clone)(Clone)" becomes "Shop".
std::string WithoutClone(std::string name) {
    static constexpr std::string_view kClone = "(Clone)";
    for (auto at = name.find(kClone); at != std::string::npos; at = name.find(kClone)) name.erase(at, kClone.size());
    return name;
}
}  // namespace

void BaseView::OnInit() {
    // BindClick's member-pointer parameter takes no arguments, which selects the UIPopSelf()
    // overload. It is virtual, so a view's override is what the click runs.
    BindClick(mMaskBtn, &BaseView::UIPopSelf);
    BindClick(mCloseBtn, &BaseView::UIPopSelf);
    source = WithoutClone(GetNode().Name());
    safeArea = engine::HandleOf(GetNode().GetComponentInChildren<CutoutSafeArea>(true));

    btns.clear();
    for (engine::Button* button : GetNode().GetComponentsInChildren<engine::Button>(true)) {
        const engine::Handle<engine::Button> handle = engine::HandleOf(button);
        btns.push_back(handle);
        // Adds a second subscriber to buttons that already have an action, the backdrop and close
        // button among them if they lie below the view. The button is captured by handle, not by
        // pointer, so a destroyed one is not dereferenced.
        BindClick(handle, [handle](BaseView& view) {
            if (const engine::Button* clicked = handle.Get()) view.OnAnyButtonClick(*clicked);
        });
    }

    if (!adParent) adParent = GetNode().GetHandle();
    nativeAdUIs.clear();
    // With no provider set the map stays empty, and the show and hide calls have nothing to do.
    if (const auto& provider = NativeAdSlot::GetProvider()) {
        for (NativeAdType kind : nativeAdTypes)
            if (engine::Component* slot = provider(*this, adParent.Get(), kind)) nativeAdUIs[kind] = slot->GetHandle();
    }
}

bool BaseView::BindClick(const engine::Handle<engine::Button>& button, std::function<void(BaseView&)> action) {
    engine::Button* target = button.Get();
    if (!target) return false;
    target->onClick.Subscribe([self = engine::HandleOf(this), action = std::move(action)] {
        if (BaseView* view = self.Get()) action(*view);
    });
    return true;
}

void BaseView::OnAnyButtonClick(const engine::Button& button) {
    // The list alternates names and values. The value after "source" is the clicked button's name,
    // not the view's `source` field.
    SendAnalytics("Button_Click", std::vector<std::string>{"Page", GetNode().Name(), "source", button.Name()});
}

void BaseView::OnEnter(ContextPtr) {
    for (const auto& [kind, handle] : nativeAdUIs)
        if (NativeAdSlot* slot = SlotOf(handle)) slot->Show(*this);
}

void BaseView::OnExit(ContextPtr) {
    for (const auto& [kind, handle] : nativeAdUIs)
        if (NativeAdSlot* slot = SlotOf(handle)) slot->Hide(*this, false);
}

bool BaseView::OnBackKey() { return PressIfShown(BackKeyButton()); }

engine::Button* BaseView::BackKeyButton() { return mCloseBtn.Get(); }

bool BaseView::PressIfShown(engine::Button* button) { return button && button->Press(); }

void BaseView::OnPause(ContextPtr) {}

void BaseView::OnResume(ContextPtr) {}

// Hides the view before popping, which leaves no time for an exit animation; AnimateView overrides
// this to pop only.
void BaseView::UIPopSelf(const UIType& uIType) {
    SetActive(false);
    ContextManager::Instance().Pop(uIType, true);
}

void BaseView::UIPopSelf() { UIPopSelf(true); }

// Unlike the overload taking a UIType, this one does not deactivate the view; hiding is left to
// the view's exit handling. Without a context there is no entry to pop, so it only logs.
void BaseView::UIPopSelf(bool needResume) {
    if (!mContext) {
        engine::Log::Warning("UIPopSelf: view " + GetNode().Name() + " has no context");
        return;
    }
    ContextManager::Instance().Pop(mContext->ViewType, needResume);
}

void BaseView::SetActive(bool active) {
    if (GetNode().ActiveSelf() != active) GetNode().SetActive(active);
}

void BaseView::DestroySelf() { engine::Destroy(&GetNode()); }

void BaseView::ShowNaitve(NativeAdType kind) {
    // find, unlike operator[], does not insert an empty entry when a kind without a slot is asked
    // for.
    if (auto found = nativeAdUIs.find(kind); found != nativeAdUIs.end())
        if (NativeAdSlot* slot = SlotOf(found->second)) slot->Show(*this);
}

void BaseView::HideNative(NativeAdType kind, bool needUnReady) {
    if (auto found = nativeAdUIs.find(kind); found != nativeAdUIs.end())
        if (NativeAdSlot* slot = SlotOf(found->second)) slot->Hide(*this, needUnReady);
}

engine::Node* BaseView::Instantiate(const engine::Prefab& prefab, engine::Node* parent) {
    engine::Node* copy = prefab.Instantiate(parent, true);
    // Only a copy that was really made is remembered, so ClearCaches has no entry for a failed
    // one.
    if (copy) mCaches.push_back(copy->GetHandle());
    return copy;
}

void BaseView::ClearCaches() {
    for (const auto& cached : mCaches) engine::Destroy(cached.Get());
    mCaches.clear();
}

void BaseView::SetMusic(bool value) {
    // The bool converts to the volume: true is 1, false is 0. Without an audio manager the call
    // does nothing.
    if (auto* audio = corvan::AudioManager::Instance()) audio->SetMusicVolume(value);
}

void BaseView::SendAnalytics(const std::string& name, const std::vector<std::string>& args) {
    UIManager::SendAnalytics(name, args);
}

void BaseView::SendAnalytics(const std::string& name, const std::map<std::string, std::any>& args) {
    UIManager::SendAnalytics(name, args);
}

}  // namespace UI
