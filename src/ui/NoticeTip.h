#pragma once
// The notice ticker a screen's author places on it: every 1.8 to 5 s it slides in a new line about a
// withdrawal. The lines are invented — made-up users and amounts, not real events. It runs only while play is
// not paused (GAME_PLAY_STATE), the remote switch ActiveNotice is on, the tutorial is finished, the backend
// client is enabled and the network is reachable; otherwise its root stays hidden.
//
// Put it on an object that stays active (not on `root`, which it hides).

#include "bus/Subscription.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/template/Prefab.h"

#include <any>
#include <deque>
#include <functional>
#include <string>

namespace UI {

class LoopText;

class NoticeTip : public engine::Component {
public:
    engine::Handle<engine::Node> root;    // the ticker's container, hidden while it is off
    engine::Prefab lineTemplate;          // one line (a LoopText)
    engine::Handle<engine::Node> parent;  // where lines are made
    float duration = 0.0f;                // seconds before the line on show is hidden
    bool isAutoClose = false;             // counting `duration` down
    std::deque<engine::Handle<engine::Node>> cacheQueue;  // hidden lines kept for reuse
    engine::Handle<LoopText> curTxt;      // the line on show
    bool active = true;                   // false while play is paused
    float _time = 0.0f;                   // seconds until the next line

    // Whether the ticker runs now (see the top of this file).
    bool Active() const;
    void SetActive(bool value) { active = value; }
    // Shows `text` as the new line; the line before it fades out and goes back to the cache.
    void Show(const std::string& text);
    // Hides the line on show and the ticker's root.
    void Hide();
    // The next invented line: "用户{six digits}提现{amount}元成功。".
    std::string MakeLine();

    // Whether the backend client is enabled; the account manager installs its answer. Until it does, the
    // client counts as enabled exactly when the remote configuration switched it on (an empty blockAB).
    static void SetBackendEnabledQuery(std::function<bool()> query);

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void OnPlayState(const std::any& payload);
    void Retire(LoopText& line);
    Subscription playState_;  // off the bus when the ticker goes, at the latest
};

}  // namespace UI
