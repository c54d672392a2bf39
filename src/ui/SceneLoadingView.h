#pragma once
// The scene-loading overlay ("View/SceneLoadingView"): covers a scene switch. It shows itself on entry and hides
// on exit; the scene manager pushes and pops it around the switch.

#include "ui/BaseView.h"

class SceneLoadingView : public UI::BaseView {
public:
    void OnEnter(ContextPtr context) override;
    void OnExit(ContextPtr context) override;
    // While a scene loads the back key does nothing.
    bool OnBackKey() override { return true; }
};
