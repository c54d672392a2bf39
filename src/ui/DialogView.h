#pragma once
// The view of a confirmation dialog (DialogContext): the confirm button closes it with onOk; the second button,
// the close button and the backdrop close it with onCenter. The action runs once, either as soon as the dialog
// starts to close (isExitAnimCall false) or after its exit animation and, when asked, an interstitial.

#include "engine/core/Handle.h"
#include "ui/AnimateView.h"
#include "ui/DialogContext.h"

#include <memory>

class LocalizedText;

namespace engine {
class Button;
}  // namespace engine

namespace UI {

class DialogView : public AnimateView {
public:
    engine::Handle<engine::Button> btnOk;      // required
    engine::Handle<engine::Button> btnCenter;  // optional
    engine::Handle<engine::Button> btnClose;   // optional
    engine::Handle<LocalizedText> txtTitle;    // optional texts, bound to the context's keys
    engine::Handle<LocalizedText> txtContent;
    engine::Handle<LocalizedText> txtOk;
    engine::Handle<LocalizedText> txtCenter;

    DialogContext::Action onOk;      // copied from the context on entry; cleared once run
    DialogContext::Action onCenter;
    std::shared_ptr<DialogContext> mDialogContext;  // the context being shown, as a dialog
    bool isOk = false;               // the confirm button closed the dialog

    void OnInit() override;
    void OnEnter(ContextPtr context) override;
    void OnExit(ContextPtr context) override;
    void OnExitAnimateEnd(ContextPtr context) override;
    // The back key closes the dialog as its close button does, else as its second button does; a dialog whose
    // only button is the confirm button takes it as that button.
    bool OnBackKey() override;

    // The button handlers (a click on the buttons calls these).
    void OnOkClick();
    void OnCenterClick();

private:
    // onOk when confirmed, else onCenter; both are dropped so nothing runs twice.
    DialogContext::Action TakeAction();
    void RunAction();
    void SetButtonsInteractable(bool interactable);
};

}  // namespace UI
