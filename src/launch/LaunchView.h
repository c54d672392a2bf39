#pragma once
// LaunchView: the launch scene's progress display (a component of the scene, not a registry view). The launch
// sequence moves it from step to step; the percentage counts up to each new value over one second, and a step
// that comes sooner carries on from the value already shown, so the count never runs backwards.
//
//   LaunchView::SetProgress("游戏初始化", 5);   // nothing when there is no live launch view
//   LaunchView::SetActive(false);              // the hand-over: the view goes
//
// Main thread only.

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/tween/Tween.h"

#include <string>

namespace engine {
class Image;
class Text;
}  // namespace engine

class LaunchView : public engine::Component {
public:
    static constexpr float kCountUpSeconds = 1.0f;
    // The status line shown at every step (the step's own label goes to the log only).
    static constexpr const char* kLoadingText = "加载中 ...";

    // The live launch view: set when it wakes, cleared when it is destroyed.
    static inline engine::Handle<LaunchView> view;

    engine::Handle<engine::Text> contextTxt;   // status line, optional
    engine::Handle<engine::Text> progressTxt;  // percentage, optional
    engine::Handle<engine::Image> progressImg; // a filled bar following the percentage, optional
    int curProgress = 0;                        // the percentage shown now
    engine::Tween tween;                        // the running count-up, if any

    // Updates the live launch view, if there is one: status line, then a count-up from what is shown to
    // `progress` (over 1 s; at once when equal).
    static void SetProgress(const std::string& context, int progress);
    // false: destroys the live launch view and forgets it. true: nothing.
    static void SetActive(bool value);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void Show(const std::string& context, int progress);
    void ShowPercent(int value);
    void ShowStatus();
};
