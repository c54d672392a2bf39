#pragma once
// PauseView: the pause dialog ("View/Dialogs/PauseView", PauseContext) with the current and the best score. Go
// on (behind an interstitial), restart on the same screen (behind an interstitial) or go home, which asks
// for confirmation first. While it is open play is paused; a Pause component on its "Freeze" child holds the
// game clock, and lets go as the dialog starts to close so that its own exit animation can end.

#include "ui/AnimateView.h"

#include "engine/core/Handle.h"

namespace engine {
class Button;
class Node;
class Text;
}  // namespace engine

class PauseView : public UI::AnimateView {
public:
    engine::Handle<engine::Button> restartBtn;
    engine::Handle<engine::Button> continueBtn;
    engine::Handle<engine::Button> homeBtn;
    engine::Handle<engine::Text> scoreTxt;
    engine::Handle<engine::Text> scoreHightTxt;
    engine::Handle<engine::Node> freeze;  // the node carrying the Pause component (optional)

    void OnInit() override;
    void OnEnter(ContextPtr context) override;
    void OnExit(ContextPtr context) override;
    void OnExitAnimateEnd(ContextPtr context) override;

    // Close, then the exit-to-home confirmation ("PAUSE_HOME").
    void OnHomeClick();
    // Interstitial "PAUSE_CONTINUE", then close.
    void OnContinueClick();
    // The back key goes through to the game screen below, which asks whether to go home.
    bool OnBackKey() override;
    // Interstitial "PAUSE_RESTART", then close and restart on the same screen.
    void OnRestartClick();

private:
    bool answered_ = false;  // one answer per opening, however often the buttons are tapped
};
