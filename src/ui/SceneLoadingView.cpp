/*
 * Ties the overlay's visibility to its context, with the base view's handling run first.
 */
#include "ui/SceneLoadingView.h"

void SceneLoadingView::OnEnter(ContextPtr context) {
    BaseView::OnEnter(context);
    SetActive(true);
}

void SceneLoadingView::OnExit(ContextPtr context) {
    BaseView::OnExit(context);
    SetActive(false);
}
