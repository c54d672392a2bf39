#pragma once
// ContinueGameView: an animated dialog ("View/Dialogs/ContinueGameView") with no behaviour of its own; nothing in
// the game opens it. Like every dialog it shows itself on entry and hides when its exit animation ends.

#include "ui/AnimateView.h"

class ContinueGameView : public UI::AnimateView {
public:
    void OnEnter(ContextPtr context) override;
    void OnExitAnimateEnd(ContextPtr context) override;
};
