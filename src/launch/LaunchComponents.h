#pragma once
// The launch's components by type name, for templates: LaunchView, GameLaunch, SceneLoadingView.
// Call once at start-up, after UI::RegisterUIComponents() (SceneLoadingView builds on BaseView); safe to call
// again.

void RegisterLaunchComponents();
