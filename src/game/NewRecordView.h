#pragma once
// NewRecordView: the new-record banner ("View/Dialogs/NewRecordView", NewRecordContext), opened over the
// game-over dialog on a new best score. It chimes, stays 3 s of game time after its enter animation and closes
// itself; it has no buttons.

#include "ui/AnimateView.h"

class NewRecordView : public UI::AnimateView {
public:
    bool isTimeOver = false;  // the 3 s are counting down
    float showTime = 0.0f;    // seconds left

    void OnEnter(ContextPtr context) override;
    void OnEnterAnimateEnd(ContextPtr context) override;
    void OnExitAnimateEnd(ContextPtr context) override;

protected:
    void Update() override;
};
