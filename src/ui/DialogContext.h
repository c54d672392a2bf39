#pragma once
// A two-button confirmation dialog: title, body, a confirm and a second button, an optional close button and an
// optional interstitial after it has closed. The confirm button runs onOk; any other way of closing (second
// button, close button, backdrop) runs onCenter. Actions run once: a reopened dialog needs a new context.
//
//   DialogContext::PushDialog("LB_TITLE", "LB_BODY", [] { Restart(); }, nullptr, false);
//   DialogContext::PushExitAffirm("GAME_HOME", nullptr);

#include "ui/BaseContext.h"

#include <functional>
#include <string>

namespace UI {

class DialogContext : public BaseContext {
public:
    using Action = std::function<void()>;

    // A dialog on `uiType` (the generic DialogView when null).
    DialogContext(std::string title, std::string content, Action onOk, Action onCenter, bool isShowAD,
                  const UIType* uiType = nullptr);

    std::string title;                // title key or text
    std::string content;              // body key or text
    bool isShowAD;                    // an interstitial after the dialog has closed
    std::string okText = "确定";      // confirm button key or text
    std::string centerText = "取消";  // second button key or text
    Action onOk;                      // closed through the confirm button
    Action onCenter;                  // closed any other way
    bool hasCloseBtn = true;
    bool isExitAnimCall = true;   // the action waits for the exit animation (and the ad); false: runs at once
    bool isNoHideAnim = false;    // hide at once when closing, without the exit animation

    // An exit confirmation is open.
    static inline bool isOpenExit = false;

    // Pushes a confirmation dialog (on DialogView when `uiType` is null) whose action runs as soon as it starts
    // to close.
    static void PushDialog(std::string title, std::string content, Action ok, Action center, bool isShowAd,
                           const UIType* uiType = nullptr);
    // The confirmation for leaving a running game: pauses play and marks itself open; confirm resumes play and
    // goes home (then runs `okAction`), the other button resumes play. No close button; it hides at once when
    // answered, and an interstitial follows.
    static void PushExitAffirm(const std::string& source, Action okAction);
};

}  // namespace UI
