/*
 * Shows a DialogContext and runs one of its two actions when it closes. OnEnter fills the texts
 * and copies the actions, a click records the answer in isOk and asks to be popped, and the
 * closing then passes through OnExit and OnExitAnimateEnd. The context's isExitAnimCall decides
 * which of these two runs the action.
 */
#include "ui/DialogView.h"

#include "ads/AdTool.h"
#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "lang/LocalizedText.h"
#include "util/GameUtil.h"

#include <utility>

namespace UI {

namespace {
// An empty key leaves the text as the template has it.
void SetTextId(const engine::Handle<LocalizedText>& text, const std::string& id) {
    if (LocalizedText* label = text.Get()) label->SetTextID(id);
}
}  // namespace

void DialogView::OnInit() {
    AnimateView::OnInit();
    if (!BindClick(btnOk, &DialogView::OnOkClick))
        engine::Log::Error("DialogView " + GetNode().Name() + ": btnOk is not set");
    BindClick(btnCenter, &DialogView::OnCenterClick);
    BindClick(btnClose, &DialogView::OnCenterClick);
}

void DialogView::OnEnter(ContextPtr context) {
    // Null after a failed cast, which OnExit and OnExitAnimateEnd test before they touch the
    // dialog's settings.
    mDialogContext = std::dynamic_pointer_cast<DialogContext>(context);
    if (!mDialogContext) {
        engine::Log::Error("DialogView " + GetNode().Name() + ": entered without a dialog context");
        return;
    }
    const DialogContext& dialog = *mDialogContext;
    SetTextId(txtTitle, dialog.title);
    SetTextId(txtContent, dialog.content);
    SetTextId(txtOk, dialog.okText);
    SetTextId(txtCenter, dialog.centerText);
    engine::Log::Info(dialog.okText + " " + dialog.centerText);
    onOk = dialog.onOk;
    onCenter = dialog.onCenter;
    // Starts as false so that a closing without any button click, such as by the backdrop, counts
    // as onCenter.
    isOk = false;
    // Undoes the disabling done by OnExit when this view was last closed.
    SetButtonsInteractable(true);
    SetActive(true);
    if (engine::Button* close = btnClose.Get()) close->GetNode().SetActive(dialog.hasCloseBtn);
    AnimateView::OnEnter(context);
    PlayAnimation("OnEnter", -1, 0.0f);
}

bool DialogView::OnBackKey() {
    if (PressIfShown(btnClose.Get()) || PressIfShown(mCloseBtn.Get()) || PressIfShown(btnCenter.Get())) return true;
    // A notice with its confirm button alone (a battle's result) has nothing else to answer with.
    if (!btnClose && !mCloseBtn && !btnCenter) PressIfShown(btnOk.Get());
    // Taken even when no button was pressed, so OfferBackKey does not pass the key to the screens
    // beneath.
    return true;
}

void DialogView::OnOkClick() {
    // Set before UIPopSelf, because the closing may reach OnExit and run the action before that
    // call returns.
    isOk = true;
    UIPopSelf();
}

void DialogView::OnCenterClick() {
    isOk = false;
    UIPopSelf();
}

void DialogView::OnExit(ContextPtr context) {
    SetButtonsInteractable(false);
    AnimateView::OnExit(context);
    if (!mDialogContext) return;
    if (!mDialogContext->isExitAnimCall) RunAction();
    if (mDialogContext->isNoHideAnim) SetActive(false);
}

void DialogView::OnExitAnimateEnd(ContextPtr) {
    SetActive(false);
    if (!mDialogContext) return;
    const bool callAfterExit = mDialogContext->isExitAnimCall;
    if (mDialogContext->isShowAD) {
        // The action is taken out now: should the dialog open again before the ad closes, the ad must still run
        // this closing's action, not the next one's.
        DialogContext::Action action = callAfterExit ? TakeAction() : nullptr;
        // With isExitAnimCall false the action has already run in OnExit, so the one captured here
        // is empty and the callback does nothing. The lambda owns the action and does not use the
        // view.
        AdTool::inst().ShowIntAd(corvan::AdConfig::IntType::CDT45, source, [action = std::move(action)] {
            if (action) GameUtil::TryCatchAction(action);
        });
    } else if (callAfterExit) {
        RunAction();
    }
}

DialogContext::Action DialogView::TakeAction() {
    DialogContext::Action action = isOk ? std::move(onOk) : std::move(onCenter);
    // A moved-from std::function has an unspecified value, so both are cleared explicitly,
    // including the one not chosen.
    onOk = nullptr;
    onCenter = nullptr;
    return action;
}

void DialogView::RunAction() {
    // Taken out before it runs, so an action that opens this dialog again does not have its new
    // callbacks cleared afterwards.
    if (DialogContext::Action action = TakeAction()) GameUtil::TryCatchAction(action);
}

void DialogView::SetButtonsInteractable(bool interactable) {
    if (engine::Button* button = btnOk.Get()) button->SetInteractable(interactable);
    if (engine::Button* button = btnCenter.Get()) button->SetInteractable(interactable);
}

}  // namespace UI
