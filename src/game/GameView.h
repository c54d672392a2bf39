#pragma once
// GameView: the screen the puzzle is played on ("View/GameView", opened by GameContext). It owns the board's
// controller, shows the score and the best score, the back / pause / help buttons and the red-packet button,
// and the tip line that the tutorial also speaks through. Each opening starts a game; GAME_RESTART starts
// another on the same screen. During the tutorial the buttons are hidden; TUTORIAL_FINISH brings them back
// without touching the game in progress. Its pause and resume go out on the bus (GAME_PLAY_STATE), and the
// back key asks whether to go home. Main thread only.

#include "ui/BaseView.h"

#include "bus/Subscription.h"

#include "engine/core/Event.h"
#include "engine/core/Handle.h"

#include <any>

class GameController_Vantle;
class LocalizedText;

namespace engine {
class Button;
class Node;
class Text;
}  // namespace engine

class GameView : public UI::BaseView {
public:
    // ---- set in the screen's template (node names are the field names) ----
    engine::Handle<engine::Text> highTxt;
    engine::Handle<engine::Text> scoreTxt;
    // The score's count-up to a merge's new total.
    static constexpr float kScoreRollSeconds = 0.4f;
    static constexpr const char* kScoreRollId = "ScoreRoll";
    engine::Handle<engine::Button> backBtn;
    engine::Handle<engine::Button> pauseBtn;
    engine::Handle<engine::Button> helpBtn;
    engine::Handle<engine::Node> redBtn;     // the red-packet button; the red-packet trigger adopts it
    engine::Handle<engine::Node> guideMask;  // the tutorial's board-wide dark mask
    engine::Handle<GameController_Vantle> currentGame;
    engine::Handle<LocalizedText> tipTxt;    // the tip line, also the tutorial's guide text
    engine::Handle<engine::Node> guideHand;  // the tutorial's pointing hand, in the board's coordinates
    engine::Handle<engine::Node> itemBtn;    // the magnet's button (BtnUseItem), hidden in the tutorial
    // The toast when a magnet cannot act now (the board busy or empty); the magnet is kept.
    static constexpr const char* kMagnetRefusedTip = "LB_ITEM_NOT_NOW";

    void OnInit() override;
    // Shows the screen, applies the tutorial or normal layout and starts a game.
    void OnEnter(ContextPtr context) override;
    void OnExit(ContextPtr context) override;
    void OnPause(ContextPtr context) override;
    void OnResume(ContextPtr context) override;

    // The exit-to-home confirmation ("GAME_HOME").
    void OnBackHomeClick();
    // The pause dialog with the current score and the stored best score.
    void OnPauseClick();
    void OnHelpClick();
    // Both score texts from the current score and the stored best score.
    void UpdateState();
    // GAME_RESTART, for as long as the view lives: the best score text.
    void onGameRestrt(const std::any& payload);
    // The back key while the game screen is on top: the exit confirmation, unless one is open already.
    bool OnBackKey() override;
    // GAME_RESTART, while the screen is open: a new game on the board.
    void OnGameRestart(const std::any& payload);
    // The tutorial or the normal layout, after HasFinishTutorial (TUTORIAL_FINISH, and on every opening).
    void onTutorialFinish(const std::any& payload = {});
    // USE_ITEM, while the screen is open: the magnet acts on the board and one is spent, or nothing happens
    // (and none is spent) with a toast saying why.
    void OnUseItem(const std::any& payload);
    // GAME_REVIVAL, while the screen is open: the board goes on.
    void OnRevival(const std::any& payload);

protected:
    void OnDestroy() override;

private:
    // The red-packet trigger adopts the button and learns that play has started.
    void HandRedButton();

    engine::Event<>::Id updateStateId_ = 0;
    // Off the bus when the view goes, at the latest; the last one only while the view is on the stack.
    UI::Subscription tutorialFinish_;
    UI::Subscription restart_;
    UI::Subscription restartWhileShown_;
    UI::Subscription useItemWhileShown_;
    UI::Subscription revivalWhileShown_;
    int shownScore_ = 0;
};
