#pragma once
// The context stack: all navigation between screens. Pushing a context shows its view on top and pauses the
// view beneath; popping exits a view and resumes the one that becomes the top. The stack also decides which
// views beneath the top are drawn ("ForwardUI") or hidden ("OutUI"), announces the cut-out colour of the view
// that comes to the top, and reports every page shown and closed ("Page_Show", "Page_Close").
// Made by the launch sequence; reach it by ContextManager::Instance(). Main thread only.
//
//   ContextManager::PushContext(std::make_shared<SettingContext>(), true);
//   ContextManager::Instance().Pop(UIType::SettingView, true);
//   ContextManager::PushTip("LB_GAME_TIP", 2);
//
// The stack never destroys views: entering, exiting, pausing and resuming are calls on the view, which shows,
// animates and hides itself. A context is shared by the stack and its view (mContext).

#include "engine/core/Layers.h"
#include "ui/GameLayers.h"
#include "lang/PlayerTips.h"
#include "ui/BaseContext.h"
#include "util/Singleton.h"

#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

class Timer;

namespace engine {
class Node;
}

namespace UI {

class BaseView;

class ContextManager : public Singleton<ContextManager> {
public:
    using ContextPtr = std::shared_ptr<BaseContext>;

    static constexpr int FORWARD_UI_LAYER = GameLayers::ForwardUI;  // drawn by the UI camera
    static constexpr int OUTUI = GameLayers::OutUI;                 // not drawn by the UI camera

    // Opens `nextContext`'s view on top; with `isCallPause` the view beneath gets OnPause. When the top is a
    // context of exactly the same class, nothing is pushed: the top's view re-enters with its own context.
    void Push(ContextPtr nextContext, bool isCallPause = true);
    // Push on the one stack: the usual entry point of screens.
    static void PushContext(ContextPtr context, bool isCallPause = true);
    // Closes the bottom-most context of `uIType` (wherever it lies), then, with `needResume`, resumes the top;
    // the top is resumed even when nothing of that entry was on the stack.
    void Pop(const UIType& uIType, bool needResume = true);
    // Pops every context whose entry is not in `ignores`, top first; each remaining top is resumed in turn.
    void PopAll(const std::vector<const UIType*>& ignores = {});

    // The top, or null.
    ContextPtr PeekOrNull() const;
    // The top-most context that is not a T (nor derived from one), or null when every context is a T.
    template <class T>
    ContextPtr PeekOrNull() const;
    // The bottom-most context of `uIType`, or null.
    ContextPtr GetUIType(const UIType& uIType) const;
    // The context most recently removed by Pop.
    ContextPtr GetPopPreContext() const { return popPreContext; }
    // True when there is a top and it is a T (the class of `context` as the caller names it) or derived from one.
    template <class T>
    bool IsTargetContext(const T& context) const;
    int GetCount() const { return static_cast<int>(_contextStack.size()); }
    // The entry names on the stack, bottom first (the automation's dumps).
    std::vector<std::string> EntryNames() const {
        std::vector<std::string> names;
        for (const ContextPtr& context : _contextStack) names.emplace_back(context->ViewType.Name);
        return names;
    }

    // Offers the back key to the views on the stack, top first (toasts and views not on screen aside), until one
    // takes it: true when one did. A dialog takes it (closing, or keeping it from the screens below); a view that
    // lets it through (the pause dialog) leaves it to the one below.
    static bool OfferBackKey();

    // A toast of `content` (a text key or ready text) for `duration` seconds, replacing the toast on the stack.
    static void PushTip(const std::string& content, float duration);
    // The same on the in-game toast entry.
    static void PushGameTip(const std::string& content, float duration);
    // The same as PushTip.
    static void PushTipDebug(const std::string& content, float duration);
    static constexpr const char* kNetErrorText = PlayerTips::kNetErrorText;
    static constexpr float kNetErrorSeconds = PlayerTips::kNetErrorSeconds;
    // The network-failure toast for 2 s: "网络异常" (looked up as a text), then ":" and `msg` when it is not
    // empty.
    static void HintNetError(const std::string& msg);

    // Where the network-failure toast goes: its text and seconds.
    using TipSink = PlayerTips::Shower;
    // Sends HintNetError's toasts to `sink` instead of the toast view (for code tested without views); an empty
    // sink goes back to the real toast.
    static void SetTipSink(TipSink sink);
    // The texts HintNetError has shown so far, oldest first, wherever they went (tests).
    static std::vector<std::string> RecordedTips();
    static void ClearRecordedTips();

private:
    friend class Singleton<ContextManager>;
    ContextManager() = default;

    static void PushTipOn(const UIType& entry, const std::string& content, float duration);
    // The view component on a view root (nullptr for none).
    static BaseView* ViewOf(engine::Node* root);
    // Draws the views beneath a dialog or overlay on top, hides those beneath a full-screen view.
    void refreshLayer();
    // Announces the cut-out colour of `last`, the new top (at once, or after an animated view's exit).
    void NotifyCutout(const ContextPtr& last, BaseView* view);

    std::vector<ContextPtr> _contextStack;  // [0] is the bottom
    ContextPtr popPreContext;
    std::shared_ptr<Timer> _timer;          // the latest deferred cut-out notification
};

template <class T>
ContextManager::ContextPtr ContextManager::PeekOrNull() const {
    for (auto it = _contextStack.rbegin(); it != _contextStack.rend(); ++it)
        if (!dynamic_cast<const T*>(it->get())) return *it;
    return nullptr;
}

template <class T>
bool ContextManager::IsTargetContext(const T&) const {
    return !_contextStack.empty() && dynamic_cast<const T*>(_contextStack.back().get()) != nullptr;
}

}  // namespace UI
