#pragma once
// CompetedMergeView: the view of "View/Dialogs/CompetedMergeView". The first 11 of a game opens it as a
// confirmation dialog (DialogContext, through DialogContext::PushDialog): restart is its confirm button, going
// on its other button, exactly as the generic dialog. Opened with a CompetedMergeContext instead it is an image
// dialog: the context's picture in `img`, play paused until its exit animation has ended.

#include "ui/DialogView.h"

#include "engine/core/Handle.h"

namespace engine {
class Image;
}  // namespace engine

class CompetedMergeView : public UI::DialogView {
public:
    engine::Handle<engine::Image> img;

    void OnEnter(ContextPtr context) override;
    void OnExit(ContextPtr context) override;
    void OnExitAnimateEnd(ContextPtr context) override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    bool showingImage_ = false;  // opened with a CompetedMergeContext
    int frameRateBefore_ = 0;    // the engine's frame rate while the fireworks were not shown
};
