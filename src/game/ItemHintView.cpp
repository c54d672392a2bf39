/*
 * Shows a paged hint and reports how it was closed. The context carries two callbacks into the
 * view, OnEnter copies them, and the buttons merely record the choice in isOk and pop the view.
 * The chosen callback runs from OnExitAnimateEnd, after the view is hidden.
 */
#include "game/ItemHintView.h"

#include "ui/ContextManager.h"
#include "ui/UIType.h"

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/ui/Button.h"

#include <utility>

ItemHintContext::ItemHintContext(Action onOk, Action onCenter)
    : BaseContext(UI::UIType::ItemHintView), onOk(std::move(onOk)), onCenter(std::move(onCenter)) {}

void ItemHintContext::PushDialog(Action ok, Action center) {
    UI::ContextManager::PushContext(std::make_shared<ItemHintContext>(std::move(ok), std::move(center)), true);
}

void ItemHintContext::Pop() { UI::ContextManager::Instance().Pop(UI::UIType::ItemHintView, true); }

void ItemHintView::OnInit() {
    AnimateView::OnInit();
    // BindClick's result is checked for the confirm button only, as the cancel button is optional.
    if (!BindClick(btnOk, &ItemHintView::OnOkClick)) engine::Log::Error("ItemHintView: btnOk is not set");
    BindClick(btnCenter, &ItemHintView::OnCenterClick);
}

void ItemHintView::OnEnter(ContextPtr context) {
    mContext = std::dynamic_pointer_cast<ItemHintContext>(context);
    if (!mContext) {
        engine::Log::Error("ItemHintView: entered without an item-hint context");
        return;
    }
    onOk = mContext->onOk;
    onCenter = mContext->onCenter;
    isOk = false;
    // Undoes the lock OnExit put on the buttons during an earlier visit.
    SetButtonsInteractable(true);
    SetActive(true);
    AnimateView::OnEnter(context);
    PlayAnimation("OnEnter", -1, 0.0f);
    ShowPage(0);
}

void ItemHintView::OnExit(ContextPtr context) {
    // A second tap during the exit animation must not turn a page or close it twice.
    SetButtonsInteractable(false);
    AnimateView::OnExit(context);
}

void ItemHintView::OnExitAnimateEnd(ContextPtr) {
    SetActive(false);
    // The chosen callback moves to a local and the fields are cleared before it runs. Clearing
    // them afterwards could wipe callbacks stored by a hint the callback itself opened.
    ItemHintContext::Action run = isOk ? std::move(onOk) : std::move(onCenter);
    onOk = nullptr;
    onCenter = nullptr;
    mContext.reset();
    if (run) run();
}

bool ItemHintView::OnBackKey() {
    PressIfShown(btnCenter.Get());
    // Returns true even when there is no cancel button to press.
    return true;
}

void ItemHintView::OnOkClick() {
    isOk = true;
    // With three pages, indexes 0 and 1 turn the page and index 2 closes. The size is cast to int
    // before the subtraction, so an empty list gives -1 and the first confirm closes.
    if (curPage >= static_cast<int>(pages.size()) - 1) {
        UIPopSelf();
        return;
    }
    ShowPage(curPage + 1);
}

void ItemHintView::OnCenterClick() {
    isOk = false;
    UIPopSelf();
}

void ItemHintView::ShowPage(int index) {
    curPage = index;
    for (std::size_t i = 0; i < pages.size(); ++i)
        if (engine::Node* page = pages[i].Get()) page->SetActive(static_cast<int>(i) == index);
}

void ItemHintView::SetButtonsInteractable(bool interactable) {
    if (engine::Button* ok = btnOk.Get()) ok->SetInteractable(interactable);
    if (engine::Button* center = btnCenter.Get()) center->SetInteractable(interactable);
}
