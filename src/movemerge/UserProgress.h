#pragma once
// The move-and-merge mode's progress: one GameState per controller (score, top score, saved board) and the few
// things the mode's shop would keep (coins, the current game and theme, purchases). Loaded on first use from the
// system preference "UserProgress" (JSON); Save writes it all back there, SaveGameState one game's state to a
// preference of its own. Main thread only.

#include "engine/core/Event.h"

#include <nlohmann/json.hpp>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace movemerge {

class GameState {
public:
    // Raised when the score changes (and when a controller takes the state over).
    engine::Event<> StateUpdate;

    int score = 0;
    int topScore = 0;
    std::vector<int> field;  // the board's layout array (x * rows + y); empty when no game is saved

    int Score() const { return score; }
    // Stores the score, raises the top score to it when higher, then StateUpdate.
    void SetScore(int value);

    nlohmann::json ToJson() const;
    // Missing or mistyped members keep their current values.
    void FromJson(const nlohmann::json& json);
};

class UserProgress {
public:
    static constexpr const char* kPrefsKey = "UserProgress";

    std::map<std::string, std::shared_ptr<GameState>> gameStates;
    int coins = 0;
    std::string currentGameId;
    std::string currentThemeId;
    std::vector<std::string> purchasedGames;
    std::vector<std::string> purchasedThemes;

    // The progress, read from the preference store the first time it is asked for.
    static UserProgress& Current();
    // Drops the loaded copy, so the next Current() reads the store again (a new data folder, a test).
    static void Forget();

    // The state of the game `id`, made and registered when missing.
    GameState& GetGameState(const std::string& id);
    // The state of the current game, or nullptr when none is set.
    GameState* CurrentGameState();

    // The whole progress as JSON to "UserProgress".
    void Save() const;
    // The state of `id` as JSON to the preference named `id`.
    void SaveGameState(const std::string& id) const;

    nlohmann::json ToJson() const;
    void FromJson(const nlohmann::json& json);
};

}  // namespace movemerge
