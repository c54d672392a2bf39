#pragma once
// The game's transitions as the board and the dialogs below the game folder ask for them. The game folder
// installs the provider of its run state manager when its components are registered; until then the requests
// are dropped.

#include <functional>
#include <string>

namespace UI {

class GameFlow {
public:
    virtual ~GameFlow() = default;
    // A new board on the game screen; the scene stays.
    virtual void RestartGame(const std::string& source, float delay) = 0;
    // The game is lost: the game-over dialog.
    virtual void GameOver(const std::string& source) = 0;
    // The board has no move left: a flow may offer to go on first; by default the game is lost.
    virtual void OutOfMoves(const std::string& source) { GameOver(source); }
    // Play stops and the home screen opens.
    virtual void ToHome(const std::string& source, float delay) = 0;

    // Gives the flow (made on first use by the provider), or nullptr.
    using Provider = std::function<GameFlow*()>;
    static void Install(Provider provider);
    static GameFlow* Installed();
};

}  // namespace UI
