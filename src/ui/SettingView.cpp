#include "ui/SettingView.h"


namespace UI {

void SettingView::OnEnter(ContextPtr context) {
    AnimateView::OnEnter(context);
    SetActive(true);
    PlayAnimation("OnEnter", -1, 0.0f);
}

void SettingView::OnExitAnimateEnd(ContextPtr) { SetActive(false); }

}  // namespace UI
