#pragma once
// Makes every component of the UI framework known to templates by its type name ("DialogView", "TipView",
// "CanvasLayer", "CutoutSafeArea", ...), together with the localized texts and the animator that view
// templates use. Call it once at start-up, before the first view is made (tests call it too). Idempotent.

namespace UI {

void RegisterUIComponents();

}  // namespace UI
