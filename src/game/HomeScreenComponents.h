#pragma once
// The home screen, the first-launch guide and the help pages for templates.

// Registers HomeView, LaunchGuideView and HelpView by their class names (safe to call again). Call it after
// UI::RegisterUIComponents(): the views copy the base views' properties.
void RegisterHomeScreenComponents();
