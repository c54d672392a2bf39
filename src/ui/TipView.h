#pragma once
// The toast: shows a TipContext's text over everything. It starts fully transparent (its "OnEnter" clip fades
// it in), counts the context's duration in scene time from 0.15 s after it entered, then plays its exit
// (its "OnExit" clip fades it out) and hides. Its context stays on the stack until the next toast replaces it.

#include "engine/core/Handle.h"
#include "ui/AnimateView.h"
#include "ui/TipContext.h"

#include <memory>

class Timer;

namespace engine {
class CanvasGroup;
class ContentSizeFitter;
class Text;
}  // namespace engine

namespace UI {

class TipView : public AnimateView {
public:
    engine::Handle<engine::Text> contextTxt;
    engine::Handle<engine::CanvasGroup> canvasGroup;
    engine::Handle<engine::Node> panel;                    // the background, sized to the text
    engine::Handle<engine::ContentSizeFitter> fitter;      // the panel's fitter
    float showTime = 0.0f;                                 // scene time when the countdown began
    std::shared_ptr<TipContext> _tipContext;               // the toast on show
    bool isStart = false;                                  // counting down

    void OnEnter(ContextPtr context) override;
    void OnExit(ContextPtr context) override;
    void OnExitAnimateEnd(ContextPtr context) override;

protected:
    void Update() override;

private:
    void StartCountdown();
    std::shared_ptr<Timer> startCall_;
};

}  // namespace UI
