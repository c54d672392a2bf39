#pragma once
// The paged item hint ("View/Dialogs/ItemHintView", ItemHintContext): pages shown one at a time; the confirm
// button turns to the next page and, on the last, closes the hint and runs onOk; the cancel button (optional)
// closes it on any page and runs onCenter. The callback runs once the exit animation has ended; both are
// forgotten then, so nothing runs twice.
//
//   ItemHintContext::PushDialog([] { /* read to the end */ }, [] { /* cancelled */ });

#include "ui/AnimateView.h"
#include "ui/BaseContext.h"

#include "engine/core/Handle.h"

#include <functional>
#include <memory>
#include <vector>

namespace engine {
class Button;
class Node;
}  // namespace engine

class ItemHintContext : public UI::BaseContext {
public:
    using Action = std::function<void()>;
    ItemHintContext(Action onOk, Action onCenter);

    Action onOk;      // read to the last page and confirmed
    Action onCenter;  // cancelled

    // Opens the hint with these callbacks; Pop closes it.
    static void PushDialog(Action ok, Action center);
    static void Pop();
};

class ItemHintView : public UI::AnimateView {
public:
    engine::Handle<engine::Button> btnOk;
    engine::Handle<engine::Button> btnCenter;  // optional
    std::vector<engine::Handle<engine::Node>> pages;
    int curPage = 0;
    ItemHintContext::Action onOk;
    ItemHintContext::Action onCenter;
    std::shared_ptr<ItemHintContext> mContext;
    bool isOk = false;

    void OnInit() override;
    void OnEnter(ContextPtr context) override;
    void OnExit(ContextPtr context) override;
    void OnExitAnimateEnd(ContextPtr context) override;
    // The back key cancels, when there is a cancel button.
    bool OnBackKey() override;

    // The next page, or on the last one: close and confirm.
    void OnOkClick();
    // Close and cancel.
    void OnCenterClick();

private:
    void ShowPage(int index);
    void SetButtonsInteractable(bool interactable);
};
