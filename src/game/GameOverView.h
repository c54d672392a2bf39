#pragma once
// GameOverView: the game-over dialog ("View/GameOverView", opened by GameOverContext through GameOver). It shows
// the final score and the best score (the score itself on a new record, with the record badge), plays Congrats
// and opens the new-record banner on a record or plays Fail otherwise, and offers a restart on the same screen
// or the way home, each behind an interstitial. Play is paused while it is open.

#include "ui/AnimateView.h"

#include "engine/core/Handle.h"

namespace engine {
class Button;
class Node;
class Text;
}  // namespace engine

class GameOverView : public UI::AnimateView {
public:
    engine::Handle<engine::Text> scoreTxt;
    engine::Handle<engine::Text> hightScoreTxt;
    engine::Handle<engine::Button> resetBtn;
    engine::Handle<engine::Button> homeBtn;
    engine::Handle<engine::Node> rankObj;   // the new-best-score badge
    engine::Handle<engine::Node> infoRoot;  // the vertical layout of the score rows

    void OnInit() override;
    void OnEnter(ContextPtr context) override;
    void OnEnterAnimateEnd(ContextPtr context) override;
    void OnExitAnimateEnd(ContextPtr context) override;

    // Interstitial "GAMEOVER_RESTART", then close and restart on the same screen.
    void OnResetClick();
    // Interstitial "GAMEOVER_HOME", then close and go home.
    void OnHomeClick();
    // The back key goes home, as the home button does.
    bool OnBackKey() override;

private:
    // A button was answered: the other one (and a second tap) must not act while the ad runs.
    bool answered_ = false;
};
