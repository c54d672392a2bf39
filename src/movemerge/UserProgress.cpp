/*
 * Keeps one progress object for the whole process and turns it to and from JSON in the system
 * preferences. Current() fills it on first use, and the Save functions write it back when called;
 * changing a field stores nothing by itself. Reading is lenient: each missing, null or mistyped
 * member leaves the default in place.
 */
#include "movemerge/UserProgress.h"

#include "config/SystemPrefs.h"

#include "engine/core/Log.h"

#include <optional>
#include <utility>

namespace movemerge {

namespace {

// An empty optional means not loaded yet; being a local static, it is built on the first call.
std::optional<UserProgress>& Loaded() {
    static std::optional<UserProgress> progress;
    return progress;
}

template <class T>
void Read(const nlohmann::json& json, const char* key, T& into) {
    const auto it = json.find(key);
    if (it == json.end() || it->is_null()) return;
    try {
        // get throws before the assignment happens, so `into` is unchanged on a type error. One
        // wrong element in an array rejects that whole array.
        into = it->get<T>();
    } catch (const nlohmann::json::exception&) {
        engine::Log::Warning(std::string("UserProgress: ") + key + " has the wrong type");
    }
}

}  // namespace

void GameState::SetScore(int value) {
    score = value;
    // With a top score of 100, SetScore(120) raises it to 120, and a later SetScore(0) leaves it
    // there.
    if (score > topScore) topScore = score;
    StateUpdate.Invoke();
}

nlohmann::json GameState::ToJson() const {
    return {{"score", score}, {"topScore", topScore}, {"field", field}};
}

void GameState::FromJson(const nlohmann::json& json) {
    if (!json.is_object()) return;
    Read(json, "score", score);
    Read(json, "topScore", topScore);
    Read(json, "field", field);
}

UserProgress& UserProgress::Current() {
    std::optional<UserProgress>& progress = Loaded();
    if (!progress) {
        progress.emplace();
        const std::string text = SystemPrefs::Instance().GetString(kPrefsKey, "{}");
        engine::Log::Info("UserProgress : " + text);
        // With exceptions off, a parse error comes back as a discarded value, checked below.
        const nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
        // A damaged record starts the mode afresh rather than stopping it.
        if (json.is_discarded()) engine::Log::Warning("UserProgress: the stored progress does not parse");
        else progress->FromJson(json);
    }
    return *progress;
}

void UserProgress::Forget() { Loaded().reset(); }

GameState& UserProgress::GetGameState(const std::string& id) {
    // operator[] adds a null pointer for an unknown id, filled at once on the next line.
    std::shared_ptr<GameState>& state = gameStates[id];
    if (!state) state = std::make_shared<GameState>();
    return *state;
}

GameState* UserProgress::CurrentGameState() {
    const auto it = gameStates.find(currentGameId);
    return it != gameStates.end() ? it->second.get() : nullptr;
}

void UserProgress::Save() const {
    SystemPrefs::Instance().SetString(kPrefsKey, ToJson().dump());
    SystemPrefs::Instance().Flush();
}

// Current() does not read this preference back: what it should load again must also go through
// Save().
void UserProgress::SaveGameState(const std::string& id) const {
    const auto it = gameStates.find(id);
    if (it == gameStates.end() || !it->second) return;
    SystemPrefs::Instance().SetString(id, it->second->ToJson().dump());
    SystemPrefs::Instance().Flush();
}

nlohmann::json UserProgress::ToJson() const {
    nlohmann::json states = nlohmann::json::object();
    for (const auto& [id, state] : gameStates) {
        if (state) states[id] = state->ToJson();
    }
    return {{"gameStates", std::move(states)},   {"coins", coins},
            {"currentGameId", currentGameId},    {"currentThemeId", currentThemeId},
            {"purchasedGames", purchasedGames},  {"purchasedThemes", purchasedThemes}};
}

void UserProgress::FromJson(const nlohmann::json& json) {
    if (!json.is_object()) return;
    if (const auto it = json.find("gameStates"); it != json.end() && it->is_object()) {
        // An id whose value is not an object still gets a state, with its defaults.
        for (const auto& [id, value] : it->items()) GetGameState(id).FromJson(value);
    }
    Read(json, "coins", coins);
    Read(json, "currentGameId", currentGameId);
    Read(json, "currentThemeId", currentThemeId);
    Read(json, "purchasedGames", purchasedGames);
    Read(json, "purchasedThemes", purchasedThemes);
}

}  // namespace movemerge
