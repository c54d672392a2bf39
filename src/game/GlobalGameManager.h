#pragma once
// GlobalGameManager: the run state and the score of the current game, the best-score record, and the
// game-level transitions (start, restart, game over, revive, home, launch to home). It also answers the back
// key outside the game screen and the application going to the background, coming back and quitting.
// One engine object that survives scene changes, reached through Instance(). Main thread only.
//
// The score rule: writing CurScore stores the value and, when it reaches or passes the stored best score,
// raises newScoreRecord and stores it as the best. An equal score counts, so with a best of 0 every game
// starts as a record.

#include "config/CurrentGame.h"
#include "ui/GameFlow.h"
#include "util/DateTime.h"
#include "util/SceneSingleton.h"

#include <cstdint>
#include <functional>
#include <string>

// The run state, score and record flag are CurrentGame's (shared by the whole program): GlobalGameManager::state
// and CurrentGame::state are one variable.
class GlobalGameManager : public SceneSingleton<GlobalGameManager>, public CurrentGame, public UI::GameFlow {
public:

    // ---- the last pause, for the welcome-back interstitial ----
    DateTime pauseStartTime{};
    bool isStandardPause = false;
    bool isCloseH5 = false;  // skips the next resume check once; nothing sets it

    // Loads the game scene behind the loading view, then opens the game screen. `source` names the caller
    // (analytics and ads).
    void StartGame(const std::string& source, float delay);
    // Asks the game screen for a new board (GAME_RESTART); the scene stays.
    void RestartGame(const std::string& source, float delay) override;
    // LOSE, then the game-over dialog with the score, the best score and the record flag.
    void GameOver(const std::string& source) override;
    // The board has no move left (the board asks once per game): when a rewarded video can play, the
    // resurrection offer opens over the game with the player's hearts (state still PLAYING; refused or run out
    // it ends the game), else the game is over at once.
    void OutOfMoves(const std::string& source) override;
    // Spends a heart and goes back to PLAYING (GAME_REVIVAL).
    void ResurrectionGame();
    // Stops play and loads the home scene, then opens the home screen.
    void ToHome(const std::string& source, float delay) override;
    // Once, from the launch: home with the start interstitial when the launch count asks for it, then the
    // battle heartbeat.
    void LaunchToHome();

    // Makes this the game flow the board and the UI framework ask (done when the game's components register).
    static void InstallGameFlow();

    // The application went to the background (true) or came back (false).
    void OnPause(bool pause);

protected:
    void onAwake() override;
    void Update() override;
    void OnApplicationPause(bool paused) override { OnPause(paused); }
    void OnApplicationQuit() override;

private:
    // The back key outside the game scene: the top battle screen closes, elsewhere the exit confirmation opens.
    void OnBackKey();
    // Pops every context but the loading view, then loads `scene` behind it and runs `loaded`.
    static void LoadScene(const char* scene, float delay, std::function<void()> loaded);
};
