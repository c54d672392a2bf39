#pragma once
// Scripted input for the game binary (--script FILE): one command per line, "#" starts a comment.
//
//   wait S            run frames for S game seconds
//   tap X Y           pointer down and up at a design point (1080 × 1920, origin top-left)
//   tap-cell X Y      tap the brick in board cell (x, y) of the puzzle: column from the left, row from the bottom;
//                     on the move-and-merge board an empty cell is tapped too (where the picked brick goes)
//   tap-node NAME     tap the centre of the one visible node with that name; "Parent/NAME" narrows it to the
//                     named nodes whose parents carry those names (the "Switch" of the "Music" row)
//   wait-for NAME S   run frames until a node of that name (or path) is visible, at most S game seconds
//   key NAME          press and release a key (escape or back = the back key, enter, up, down, left, right, ...)
//   type TEXT         type TEXT (the rest of the line, UTF-8, spaces inside kept) into the focused input field
//   screenshot FILE   a PNG of the frame as it stands
//   dump FILE         the JSON dump (app/Dump.h) as it stands
//   idle S            in a window: the window's own loop for S seconds of wall-clock time, as a player leaves it
//                     (frames come only while something moves); headless: like wait
//   background S      the application goes to the background for S seconds of wall-clock time (no frames run),
//                     then comes back, as a phone does when the player switches away
//   board N ...       a test position: the bricks of the board on screen become this layout (one number per cell
//                     in layout-array order, as the dump writes it; 0 = empty); the score and the tutorial stay;
//                     on the move-and-merge board too (its numbers as written)
//
// The whole file is parsed before anything runs, so a typo on the last line costs no run.

#include "engine/core/Host.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct ScriptCommand {
    enum class Kind : std::int32_t { Wait = 0, Tap = 1, TapCell = 2, TapNode = 3, Key = 4, Screenshot = 5, Dump = 6,
                                       Board = 7, WaitFor = 8, Background = 9, Type = 10,
                                       Idle = 11 };
    Kind kind = Kind::Wait;
    int line = 0;              // 1-based line number in the file
    std::string text;          // the line as written (trimmed), for error messages
    double seconds = 0.0;      // wait, wait-for (the longest wait), background
    float x = 0.0f, y = 0.0f;  // tap: design point
    int cellX = 0, cellY = 0;  // tap-cell
    std::string name;          // tap-node, wait-for: node name or path; key: key name
    std::int32_t key = 0;      // key: SDL keycode
    std::filesystem::path file;  // screenshot, dump
    std::vector<int> numbers;    // board: layout array
    std::string typed;           // type: the text
};

struct ScriptParseResult {
    bool ok = false;
    std::vector<ScriptCommand> commands;
    std::string error;  // "line N: <problem>: <text>" when !ok
};

// Parses a whole script; the first unknown command or malformed line gives !ok naming its line and text.
ScriptParseResult ParseScript(std::string_view source);
// Reads and parses a script file; an unreadable file gives !ok naming it.
ScriptParseResult LoadScript(const std::filesystem::path& file);

// The SDL keycode of a script key name (case-insensitive), or 0 when it names no key.
std::int32_t ScriptKeyCode(std::string_view name);

// Runs parsed commands on a host, one after the other, stepping frames of the host's fixed delta.
class ScriptRunner {
public:
    // Writes the dump of the moment to a file; false when it could not.
    using DumpWriter = std::function<bool(const std::filesystem::path&)>;

    ScriptRunner(engine::Host& host, DumpWriter dump);

    // Runs every command; stops at the first that fails (Error() names its line) or once the engine quits.
    bool Run(const std::vector<ScriptCommand>& commands);
    const std::string& Error() const { return error_; }

    // Runs frames for `seconds` of game time, as Host::RunFor does; headless, only the last one is drawn.
    static void Wait(engine::Host& host, double seconds);
    // A PNG of the frame as it stands (headless: the canvas; windowed: the next frame drawn). False on failure.
    static bool TakeScreenshot(engine::Host& host, const std::filesystem::path& file);

private:
    // An empty text when the command ran; else what went wrong.
    std::string Execute(const ScriptCommand& command);
    // The window's own loop for `seconds`; logs its CPU time and what its frames drew.
    void Idle(double seconds);
    std::string TapCell(int x, int y);
    std::string TapMoveMergeCell(int x, int y);
    std::string TapNode(const std::string& name);
    std::string WaitFor(const std::string& name, double seconds);
    // The visible nodes named `name` (or matching the path "Parent/name") this frame.
    std::vector<const engine::Node*> VisibleNodes(const std::string& name);
    std::string SetBoard(const std::vector<int>& numbers);
    void Background(double seconds);

    engine::Host& host_;
    DumpWriter dump_;
    std::string error_;
};
