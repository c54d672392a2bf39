/*
 * Activates the view before starting its entry animation and deactivates it after the exit.
 */
#include "game/ContinueGameView.h"

void ContinueGameView::OnEnter(ContextPtr context) {
    AnimateView::OnEnter(context);
    SetActive(true);
    PlayAnimation("OnEnter", -1, 0.0f);
}

void ContinueGameView::OnExitAnimateEnd(ContextPtr) { SetActive(false); }
