#pragma once
// The built game as a separate process, the way a player or a bug report starts it: headless, with a data folder
// and a script of its own, leaving dumps, pictures, saved files and its log behind to be checked.

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace e2e {

struct GameResult {
    int status = -1;         // exit status; -1 when it could not be started or did not exit
    int signal = 0;          // the signal that ended it, when one did
    std::string errorText;   // what it wrote to stderr (its log lines and any complaint)
};

// One player's machine: a folder for the game's data (`Data()`), its scripts and what they leave (`At(name)`).
class GameMachine {
public:
    explicit GameMachine(std::filesystem::path root);

    const std::filesystem::path& Root() const { return root_; }
    std::filesystem::path Data() const { return root_ / "data"; }
    std::filesystem::path At(const std::string& name) const { return root_ / name; }
    // "dump <file>" / "screenshot <file>" lines naming files under the root.
    std::string DumpLine(const std::string& name) const { return "dump " + At(name).string() + "\n"; }
    std::string ShotLine(const std::string& name) const { return "screenshot " + At(name).string() + "\n"; }

    // Runs `binary` (the built game by default) headless on this machine's data folder with `script` (written to
    // <name>.txt) and `extra` arguments (ads: the offline substitute unless `extra` names --ads); stdout and
    // stderr go to <name>.err.
    GameResult Play(const std::string& name, const std::string& script, const std::vector<std::string>& extra = {},
                    const std::filesystem::path& binary = VANTLE_GAME_BINARY) const;
    // Runs `binary` as a player starts it (a window, no script) on this machine's data folder with `args`;
    // stdout and stderr go to <name>.err.
    GameResult Start(const std::string& name, const std::vector<std::string>& args,
                     const std::filesystem::path& binary = VANTLE_GAME_BINARY) const;
    // As Play, but returns at once: the running game's process id (0 when it could not be started). Finish waits
    // for it to end (after a signal the test sends, for example).
    int Begin(const std::string& name, const std::string& script, const std::vector<std::string>& extra = {}) const;
    GameResult Finish(const std::string& name, int pid) const;
    // Waits (at most `seconds` of wall-clock time) until the script of a running game has written the dump
    // `name`; false when it has not by then.
    bool AwaitDump(const std::string& name, double seconds = 120.0) const;
    // A dump the script wrote (a null value when it is missing or is not JSON: the checks on it then fail).
    nlohmann::json Dump(const std::string& name) const;
    // The log the last run left in the data folder.
    std::string Log() const;

private:
    int Spawn(const std::string& name, std::vector<std::string> argv) const;
    GameResult Run(const std::string& name, std::vector<std::string> argv) const;

    std::filesystem::path root_;
};

// The script that takes a new player from the launch through the guide (three pages by nextBtn, then startBtn)
// and the whole tutorial (both forced merges and the closing texts), ending in normal play.
std::string FirstRunScript(const GameMachine& machine);
// Plays FirstRunScript on `machine` (the player has finished the tutorial afterwards); false when it failed.
bool FinishTutorial(const GameMachine& machine);

// What the game stored for the player: the record "user_GamePrefs" of the save file prefsData.txt (parsed), a
// number of the save file, and a number of the system preferences systemPrefs.json (null when missing).
nlohmann::json StoredRecord(const GameMachine& machine);
nlohmann::json StoredSaveInt(const GameMachine& machine, const std::string& key);
nlohmann::json StoredSystemInt(const GameMachine& machine, const std::string& key);

// Script lines: run until a node named `name` (or matching the path) is visible, at most `seconds` of game time,
// then 0.6 s more for its screen to finish coming in.
std::string Until(const std::string& name, double seconds = 10.0);

// Checks a picture the game wrote: a PNG of the given size (headless: the 1080 × 1920 design) that is not a flat
// page. Copies it into the folder of pictures beside the test program (e2e-screenshots/<shot file name>) for
// people to look at.
void ExpectScreenshot(const std::filesystem::path& png, int width = 1080, int height = 1920);
// The width and height of a PNG the game wrote; (0, 0) when it cannot be read.
std::pair<int, int> PictureSize(const std::filesystem::path& png);

// Log lines that say a template or a resource of the game is broken (unknown components, missing nodes,
// pictures or files), one per line; "" when there are none.
std::string BrokenResourceLines(const std::string& log);

// The texts of a dump as one string, for messages.
std::string TextsOf(const nlohmann::json& dump);
// True when one of the dump's visible texts contains `part`.
bool ShowsText(const nlohmann::json& dump, const std::string& part);
// True when the dump lists a drawn node named `node`.
bool Drawn(const nlohmann::json& dump, const std::string& node);

// A script's line that waits `seconds`.
std::string Wait(double seconds);

}  // namespace e2e
