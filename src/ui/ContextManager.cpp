/*
 * Keeps the open screens as a vector of contexts whose last element is the top, and turns each
 * change into calls on the views, found by entry through UIManager. Push and Pop alter the vector
 * before they call the entering or leaving view, since such a call may open or close further
 * screens. Their usual path ends in refreshLayer, which sets the layers anew. Toasts take the same
 * route, as a Pop followed by a Push.
 */
#include "ui/ContextManager.h"

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "lang/PlayerTips.h"
#include "ui/AnimateView.h"
#include "ui/BaseView.h"
#include "bus/EventManager.h"
#include "bus/HUIEventManager.h"
#include "ui/TipContext.h"
#include "ui/UIManager.h"
#include "util/GameUtil.h"
#include "util/Timer.h"

#include <algorithm>
#include <typeinfo>
#include <utility>

namespace UI {

namespace {
// The toasts of the subsystems below the UI show on the toast view.
const bool kToastInstalled = (PlayerTips::InstallShower(&ContextManager::PushTip), true);
}  // namespace

BaseView* ContextManager::ViewOf(engine::Node* root) { return root ? root->GetComponent<BaseView>() : nullptr; }

void ContextManager::PushContext(ContextPtr context, bool isCallPause) {
    Instance().Push(std::move(context), isCallPause);
}

void ContextManager::Push(ContextPtr nextContext, bool isCallPause) {
    if (!nextContext) {
        engine::Log::Error("ContextManager.Push: no context");
        return;
    }
    const ContextPtr top = PeekOrNull();
    UIManager::SendAnalytics("Page_Show", {"Page", std::string(nextContext->ViewType.Name)});
    UIManager& ui = UIManager::Instance();

    // The same kind of screen again: the open one re-enters with the context it already has.
    const auto sameKind = [](const auto& a, const auto& b) { return typeid(a) == typeid(b); };
    // The dynamic classes are compared, not the entries: a DialogContext for ExitAffirmView pushed
    // over one for DialogView counts as the same kind, while a class derived from the top's does
    // not. The view gets top again, so nextContext and its data are dropped.
    if (top && sameKind(*top, *nextContext)) {
        if (BaseView* view = ViewOf(ui.GetSingleUI(top->ViewType, true))) {
            view->SetContext(top);
            view->OnEnter(top);
        }
        refreshLayer();
        return;
    }

    if (top) {
        if (BaseView* view = ViewOf(ui.GetSingleUI(top->ViewType, false))) {
            view->SetContext(top);
            if (isCallPause) view->OnPause(top);
        }
    }

    _contextStack.push_back(nextContext);
    engine::Node* root = ui.GetSingleUI(nextContext->ViewType, true);
    if (!root) return;  // the template is missing (logged); the context stays, no view enters
    BaseView* view = ViewOf(root);
    if (!view) {
        engine::Log::Error(GameUtil::Format("prefab 未挂载BaseView脚本 {0}", nextContext->ViewType.ToString()));
        return;
    }
    view->SetContext(nextContext);
    view->OnEnter(nextContext);
    refreshLayer();
}

void ContextManager::Pop(const UIType& uIType, bool needResume) {
    // Reported even when no such entry is open, so replacing a toast sends a close for its entry
    // each time.
    UIManager::SendAnalytics("Page_Close", {"Page", std::string(uIType.Name)});
    UIManager& ui = UIManager::Instance();

    if (!_contextStack.empty()) {
        // GetUIType searches from the bottom: with A1, B, A2 on the stack and A1 and A2 of one
        // entry, this removes A1 and leaves A2 on top.
        if (ContextPtr context = GetUIType(uIType)) {
            popPreContext = context;
            // Removed before OnExit, so a screen opened or closed by the exiting view works on a
            // stack without it; the local pointer and popPreContext keep the context alive.
            _contextStack.erase(std::find(_contextStack.begin(), _contextStack.end(), context));
            if (BaseView* view = ViewOf(ui.GetSingleUI(context->ViewType, false))) {
                view->SetContext(context);
                view->OnExit(context);
            }
        }
    }

    // Even when nothing of that entry was open, the top is resumed: the toasts rely on it.
    if (_contextStack.empty()) return;
    // Read after OnExit, so it is whatever that call left on top. The shared pointer is copied
    // because OnResume may pop this context in its turn.
    const ContextPtr last = _contextStack.back();
    engine::Node* root = ui.GetSingleUI(last->ViewType, false);
    BaseView* view = ViewOf(root);
    if (view) view->SetContext(last);
    if (needResume) {
        if (view) view->OnResume(last);
        if (root && last->ViewType.canvansConfig.cameraType == CameraType::Normal) root->SetLayer(FORWARD_UI_LAYER);
    }
    NotifyCutout(last, view);
    refreshLayer();
}

// For a plain or missing view the colour is announced at once through HUIEventManager; for an
// AnimateView it goes out later through EventManager. The timer's lambda copies the colour, so it
// needs neither the view nor the context when it fires.
void ContextManager::NotifyCutout(const ContextPtr& last, BaseView* view) {
    const CutoutConfig cutout = last->ViewType.cutoutConfig;
    auto* animated = dynamic_cast<AnimateView*>(view);
    if (!animated) {
        stUIEventParams params;
        params.cutoutConfig_param1 = cutout;
        HUIEventManager::Instance().DispatchUIEvent(enUIEventID::UI_UPDATE_CUTOUT, params);
        return;
    }
    // After the closing view's exit animation; a later pop starts its own timer and leaves this one running.
    // Real time, as the views animate.
    _timer = Timer::Register(animated->GetExitAnimationLength(), [cutout] {
        EventParams params;
        params.cutoutConfig_param1 = cutout;
        EventManager::Instance().DispatchUIEvent(EventID::UI_UPDATE_CUTOUT, params);
    }, {}, false, true);
}

void ContextManager::PopAll(const std::vector<const UIType*>& ignores) {
    // Counting down keeps the unvisited indices valid after a removal. With A, B, C, D open, a
    // screen E pushed while D exits lands at index 3; the loop goes on at 2, so E stays open.
    for (int i = GetCount() - 1; i >= 0; --i) {
        // A view may open or close screens while it exits or resumes: never read past the end.
        if (i >= GetCount()) continue;
        const UIType& entry = _contextStack[std::size_t(i)]->ViewType;
        // Matched by address, unlike the == in GetUIType, so ignores must point at the very UIType
        // objects the contexts refer to.
        if (std::find(ignores.begin(), ignores.end(), &entry) != ignores.end()) continue;
        Pop(entry, true);
    }
}

ContextManager::ContextPtr ContextManager::PeekOrNull() const {
    return _contextStack.empty() ? nullptr : _contextStack.back();
}

ContextManager::ContextPtr ContextManager::GetUIType(const UIType& uIType) const {
    for (const auto& context : _contextStack)
        if (context->ViewType == uIType) return context;
    return nullptr;
}

void ContextManager::refreshLayer() {
    if (_contextStack.empty()) return;
    UIManager& ui = UIManager::Instance();
    const ContextPtr top = _contextStack.back();
    if (engine::Node* root = ui.GetSingleUI(top->ViewType, false)) root->SetLayer(FORWARD_UI_LAYER);
    // The top's kind decides for every view beneath it.
    const bool showBeneath = top->ViewType.canvansConfig.cameraType != CameraType::Normal;
    for (int i = GetCount() - 2; i >= 0; --i) {
        const ContextPtr context = _contextStack[std::size_t(i)];
        if (engine::Node* root = ui.GetSingleUI(context->ViewType, false))
            root->SetLayer(showBeneath ? FORWARD_UI_LAYER : OUTUI);
    }
}

void ContextManager::PushTipOn(const UIType& entry, const std::string& content, float duration) {
    auto tip = std::make_shared<TipContext>(content, duration, entry);
    ContextManager& stack = Instance();
    // The old toast has to go first: were it still on top, Push would find the same class there
    // and re-enter it with its old text.
    stack.Pop(entry, true);
    stack.Push(std::move(tip), false);
}

bool ContextManager::OfferBackKey() {
    // A copy: the view that takes the key may push or pop.
    const std::vector<ContextPtr> stack = Instance()._contextStack;
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
        if (dynamic_cast<const TipContext*>(it->get())) continue;  // toasts never take it
        BaseView* view = ViewOf(UIManager::Instance().GetSingleUI((*it)->ViewType, false));
        if (view && view->GetNode().ActiveInHierarchy() && view->OnBackKey()) return true;
    }
    return false;
}

void ContextManager::PushTip(const std::string& content, float duration) {
    PushTipOn(UIType::TipView, content, duration);
}

void ContextManager::PushGameTip(const std::string& content, float duration) {
    PushTipOn(UIType::GameTipView, content, duration);
}

void ContextManager::PushTipDebug(const std::string& content, float duration) { PushTip(content, duration); }

void ContextManager::HintNetError(const std::string& msg) {
    (void)kToastInstalled;
    // Goes through PlayerTips instead of calling PushTip directly, so that a sink set by
    // SetTipSink and the recorded texts apply to it.
    PlayerTips::HintNetError(msg);
}

void ContextManager::SetTipSink(TipSink sink) { PlayerTips::SetTipSink(std::move(sink)); }

std::vector<std::string> ContextManager::RecordedTips() { return PlayerTips::RecordedTips(); }

void ContextManager::ClearRecordedTips() { PlayerTips::ClearRecordedTips(); }

}  // namespace UI
