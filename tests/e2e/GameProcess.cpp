/*
 * Runs the built game as a child process on a data folder and reads back what the run left there:
 * state dumps, pictures, the log and the stored saves. Play and Start both go through Run, which
 * spawns the game and waits for its end. Begin only spawns, so that a test can watch or signal the
 * live game; the pid it returns must then go to Finish under the same run name. That name ties a
 * run together, since its script and its captured output are files called after it. Missing or
 * unparsable JSON is read as null throughout, so the readers below test for null rather than catch
 * exceptions.
 */
#include "GameProcess.h"

#include "support/TestFiles.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <set>
#include <sstream>
#include <system_error>
#include <thread>

extern char** environ;

namespace e2e {

namespace fs = std::filesystem;

namespace {

nlohmann::json ReadJson(const fs::path& file) {
    // The false turns off exceptions: bad text gives a discarded value, handed on as null.
    // AwaitDump relies on this when it meets a dump that is still being written.
    const nlohmann::json parsed = nlohmann::json::parse(testsupport::ReadFileText(file), nullptr, false);
    return parsed.is_discarded() ? nlohmann::json() : parsed;
}

}  // namespace

// The folder is made from root_, because the parameter has already been moved from by then.
GameMachine::GameMachine(fs::path root) : root_(std::move(root)) { fs::create_directories(root_); }

GameResult GameMachine::Play(const std::string& name, const std::string& script, const std::vector<std::string>& extra,
                             const fs::path& binary) const {
    const fs::path scriptFile = At(name + ".txt");
    testsupport::WriteFileText(scriptFile, script);
    // Scripts that are not about ads run with the offline substitute, whose ads close as soon as they open; an
    // "--ads" among the extra arguments comes later and wins.
    std::vector<std::string> all{binary.string(), "--headless", "--data-dir", Data().string(), "--script",
                                 scriptFile.string(), "--ads", "offline"};
    all.insert(all.end(), extra.begin(), extra.end());
    return Run(name, std::move(all));
}

// Passes neither "--headless" nor a script, so whatever the run needs beyond the data folder has
// to be in args.
GameResult GameMachine::Start(const std::string& name, const std::vector<std::string>& args,
                              const fs::path& binary) const {
    std::vector<std::string> all{binary.string(), "--data-dir", Data().string()};
    all.insert(all.end(), args.begin(), args.end());
    return Run(name, std::move(all));
}

// Answers the child's pid, or 0 when it could not be started, which Finish accepts as a run that
// never was. The arguments are taken by value because argv points into their strings, so the
// vector must not change once argv is filled.
int GameMachine::Spawn(const std::string& name, std::vector<std::string> all) const {
    const fs::path errors = At(name + ".err");
    std::vector<char*> argv;
    for (std::string& arg : all) argv.push_back(arg.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    // The order matters: stdout is opened on the file first, then stderr is made a duplicate of
    // it. Sharing one open file, the two streams also share its write position and do not
    // overwrite each other. A reused run name starts with an empty file.
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&files, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = 0;
    // posix_spawn returns an error number instead of setting errno, and pid is not meaningful
    // after a failure, hence the explicit 0 below.
    const int spawned = posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    return spawned == 0 ? pid : 0;
}

// Blocks until the child ends and reaps it, so it may be called once for each pid.
GameResult GameMachine::Finish(const std::string& name, int pid) const {
    GameResult result;
    if (pid <= 0) return result;
    int status = 0;
    if (waitpid(pid, &status, 0) == pid) {
        // An exit fills in status and a death by signal fills in signal; the other field keeps its
        // default. This is how a test tells a game that handled SIGTERM from one that was ended by
        // it.
        if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
        if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
    }
    result.errorText = testsupport::ReadFileText(At(name + ".err"));
    return result;
}

GameResult GameMachine::Run(const std::string& name, std::vector<std::string> all) const {
    return Finish(name, Spawn(name, std::move(all)));
}

// Returns while the game is still running. Unlike Play it adds no "--ads" choice; extra can carry
// one.
int GameMachine::Begin(const std::string& name, const std::string& script, const std::vector<std::string>& extra) const {
    const fs::path scriptFile = At(name + ".txt");
    testsupport::WriteFileText(scriptFile, script);
    std::vector<std::string> all{VANTLE_GAME_BINARY, "--headless", "--data-dir", Data().string(), "--script",
                                 scriptFile.string()};
    all.insert(all.end(), extra.begin(), extra.end());
    return Spawn(name, std::move(all));
}

// Looks at least once, then every 20 ms until the time is up. It does not notice a game that has
// died, and a dump left under the same name by an earlier run counts at once, so the name should
// be new.
bool GameMachine::AwaitDump(const std::string& name, double seconds) const {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // The dump is complete once it parses.
    while (Dump(name).is_null()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

nlohmann::json GameMachine::Dump(const std::string& name) const { return ReadJson(At(name)); }

std::string GameMachine::Log() const { return testsupport::ReadFileText(Data() / "vantle-puzzle.log"); }

// Until("startBtn", 300) gives "wait-for startBtn 300" and "wait 0.6", each on its own line.
std::string Until(const std::string& name, double seconds) {
    std::ostringstream lines;
    lines << "wait-for " << name << " " << seconds << "\nwait 0.6\n";
    return lines.str();
}

std::string FirstRunScript(const GameMachine& machine) {
    const auto dump = [&](const char* name) { return machine.DumpLine(name); };
    const auto shot = [&](const char* name) { return machine.ShotLine(name); };
    std::ostringstream script;
    // The dumps of the closing texts are offset by 0.4 s to fall inside each text's 2.5 s. Counted
    // from the last tap they come at 0.4, 2.9, 5.4 and 7.9 s, and played.json at 10.4 s, after the
    // fourth text has gone. Changing one wait shifts all the later dumps.
    script << "# a new player: the launch, the guide's three pages, the guided first game\n"
           << "wait 0.3\n" << shot("launch.png") << dump("launch.json")
           << Until("nextBtn") << shot("guide1.png") << dump("guide1.json")
           << "tap-node nextBtn\nwait 0.6\n" << dump("guide2.json")
           << "tap-node nextBtn\nwait 0.6\n" << shot("guide3.png") << dump("guide3.json")
           << "tap-node startBtn\nwait 2\n" << shot("step0.png") << dump("step0.json")
           << "# the first forced merge: the six 1s\n"
           << "tap-cell 1 2\nwait 0.3\n" << shot("selected.png") << dump("selected.json")
           << "tap-cell 1 2\nwait 2.5\n" << dump("merged1.json")
           << "# the second: the 2s it made\n"
           << "tap-cell 0 2\nwait 0.3\n" << dump("selected2.json")
           << "tap-cell 0 2\nwait 0.4\n" << dump("closing1.json")
           << "# the closing texts, 2.5 s each\n"
           << "wait 2.5\n" << shot("closing2.png") << dump("closing2.json")
           << "wait 2.5\n" << dump("closing3.json")
           << "wait 2.5\n" << dump("closing4.json")
           << "wait 2.5\n" << shot("played.png") << dump("played.json");
    return script.str();
}

bool FinishTutorial(const GameMachine& machine) {
    const GameResult run = machine.Play("tutorial", FirstRunScript(machine), {"--seed", "7"});
    // Dump returns a temporary that is not const, so [] on a null adds empty entries and the
    // comparison is simply false when played.json is missing.
    return run.status == 0 && machine.Dump("played.json")["tutorial"]["finished"] == true;
}

namespace {

// The value of `key` in one of the save file's typed lists ([{"Key": ..., "Value": ...}, ...]).
nlohmann::json SaveFileValue(const GameMachine& machine, const char* list, const std::string& key) {
    const nlohmann::json store = ReadJson(machine.Data() / "prefsData.txt");
    // The contains check has to come first: store is const, and [] on a const object requires the
    // key to exist.
    if (!store.is_object() || !store.contains(list) || !store[list].is_array()) return nullptr;
    for (const nlohmann::json& entry : store[list])
        if (entry.is_object() && entry.value("Key", "") == key && entry.contains("Value")) return entry["Value"];
    return nullptr;
}

}  // namespace

// The record is JSON inside JSON: the list entry's value is a string whose text has to be parsed
// again.
nlohmann::json StoredRecord(const GameMachine& machine) {
    const nlohmann::json text = SaveFileValue(machine, "StringData", "user_GamePrefs");
    if (!text.is_string()) return nullptr;
    const nlohmann::json record = nlohmann::json::parse(text.get<std::string>(), nullptr, false);
    return record.is_discarded() ? nlohmann::json() : record;
}

nlohmann::json StoredSaveInt(const GameMachine& machine, const std::string& key) {
    return SaveFileValue(machine, "IntData", key);
}

nlohmann::json StoredSystemInt(const GameMachine& machine, const std::string& key) {
    const nlohmann::json prefs = ReadJson(machine.Data() / "systemPrefs.json");
    // Here the values sit directly under their keys in an "int" object, not in a list of pairs as
    // in the save file.
    if (!prefs.is_object() || !prefs.contains("int") || !prefs["int"].contains(key)) return nullptr;
    return prefs["int"][key];
}

namespace {

struct SurfaceDeleter {
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// Distinct colours on a grid of sample points (every 8th pixel both ways).
std::size_t SampledColours(const SDL_Surface& surface) {
    std::set<std::uint32_t> colours;
    for (int y = 0; y < surface.h; y += 8) {
        // The pitch is in bytes and may be larger than the width times four, so the row is found
        // in bytes before the cast. The pixels must be 32 bits wide, which the caller's conversion
        // ensures. A 1080 by 1920 picture gives 135 * 240 = 32400 samples.
        const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(surface.pixels) +
                                                                 y * surface.pitch);
        for (int x = 0; x < surface.w; x += 8) colours.insert(row[x]);
    }
    return colours.size();
}

}  // namespace

void ExpectScreenshot(const fs::path& png, int width, int height) {
    Surface loaded(IMG_Load(png.c_str()));
    // A failed ASSERT leaves only this function; the calling test carries on.
    ASSERT_TRUE(loaded) << png << ": " << IMG_GetError();
    Surface picture(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_ARGB8888, 0));
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->w, width) << png;
    EXPECT_EQ(picture->h, height) << png;
    // A flat page (or a page and a letterbox) would mean the screen drew nothing.
    EXPECT_GT(SampledColours(*picture), 200u) << png;

    // Copies are kept by file name alone, so a later picture of the same name replaces an earlier
    // one. The size and colour checks above do not return, so a picture that fails them is kept as
    // well.
    const fs::path kept = fs::path(VANTLE_E2E_SCREENSHOTS) / png.filename();
    std::error_code error;
    fs::create_directories(kept.parent_path(), error);
    // This overwrites any error from making the folder, but without the folder the copy fails too
    // and is reported.
    fs::copy_file(png, kept, fs::copy_options::overwrite_existing, error);
    EXPECT_FALSE(error) << "cannot keep " << png << " as " << kept << ": " << error.message();
}

std::pair<int, int> PictureSize(const fs::path& png) {
    Surface loaded(IMG_Load(png.c_str()));
    // A picture that cannot be loaded has size 0 by 0, so two unreadable ones compare equal.
    return loaded ? std::pair<int, int>{loaded->w, loaded->h} : std::pair<int, int>{0, 0};
}

std::string BrokenResourceLines(const std::string& log) {
    static const char* const kSigns[] = {
        "unknown component type", "cannot be created from a template", "no node at", "has no property",
        "resource file cannot be opened", "template \"", "Load ui asset object failure", "cannot be loaded",
        "未挂载BaseView脚本", "cannot load the picture", "resource path refused",
    };
    std::istringstream lines(log);
    std::string line, broken;
    while (std::getline(lines, line)) {
        // rfind with position 0 tests only the start of the line, so a sign in a line of another
        // level is ignored.
        if (line.rfind("[warning]", 0) != 0 && line.rfind("[error]", 0) != 0) continue;
        for (const char* sign : kSigns) {
            if (line.find(sign) != std::string::npos) {
                broken += line + "\n";
                // A line that holds several signs is listed once.
                break;
            }
        }
    }
    return broken;
}

std::string TextsOf(const nlohmann::json& dump) { return dump.contains("texts") ? dump["texts"].dump() : "(none)"; }

// Matches part of a text, case included: "%" is found in "0%".
bool ShowsText(const nlohmann::json& dump, const std::string& part) {
    if (!dump.contains("texts") || !dump["texts"].is_array()) return false;
    for (const nlohmann::json& text : dump["texts"])
        if (text.is_string() && text.get<std::string>().find(part) != std::string::npos) return true;
    return false;
}

bool Drawn(const nlohmann::json& dump, const std::string& node) {
    if (!dump.contains("nodes") || !dump["nodes"].is_array()) return false;
    for (const nlohmann::json& name : dump["nodes"])
        if (name == node) return true;
    return false;
}

// std::to_string writes six decimals, so Wait(0.6) gives "wait 0.600000".
std::string Wait(double seconds) { return "wait " + std::to_string(seconds) + "\n"; }

}  // namespace e2e
