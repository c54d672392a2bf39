/*
 * Reads a line-based command language and plays it against a running game. ParseScript turns the
 * whole text into ScriptCommand values first, so a mistake in the last line shows up before
 * anything runs; ScriptRunner::Run then passes them one by one to Execute. Input commands inject
 * an event and step the host one frame, so the game has handled it before the next command starts.
 * Commands that name a node search a newly built draw list, so the node has to be drawn to be
 * found. Problems travel as strings, with "" for success, and Run adds the line number and the
 * command's text.
 */
#include "app/Script.h"

#include "core/GameController_Vantle.h"
#include "movemerge/GameController.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/input/EventSystem.h"
#include "engine/render/DrawList.h"
#include "engine/render/Screenshot.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <system_error>
#include <thread>
#include <unordered_set>

#include <sys/resource.h>

namespace {

// '\r' is trimmed as well, so a script with Windows line ends parses the same. The result is a
// view into `text`.
std::string_view Trim(std::string_view text) {
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!text.empty() && space(text.front())) text.remove_prefix(1);
    while (!text.empty() && space(text.back())) text.remove_suffix(1);
    return text;
}

// A run of spaces or tabs is one separator, so no word is empty: "tap  10 20" gives three words.
// The words are views into `text`, which has to outlive them.
std::vector<std::string_view> Words(std::string_view text) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
        const std::size_t start = i;
        while (i < text.size() && text[i] != ' ' && text[i] != '\t') ++i;
        if (i > start) words.push_back(text.substr(start, i - start));
    }
    return words;
}

// The whole text has to be one finite number, so "1.5s", "inf" and "nan" fail.
bool ParseNumber(std::string_view text, double& out) {
    if (text.empty()) return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    return error == std::errc() && end == text.data() + text.size() && std::isfinite(out);
}

// "3.0" fails because reading stops at the point, and so does a number outside the range of int. A
// minus sign is accepted, so callers check for negative values themselves.
bool ParseInt(std::string_view text, int& out) {
    if (text.empty()) return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    return error == std::errc() && end == text.data() + text.size();
}

std::string Lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

// The problem with one command line, or "" when `command` was filled in.
std::string ParseLine(const std::vector<std::string_view>& words, std::string_view rest, ScriptCommand& command) {
    // ParseScript skips blank lines, so there is at least one word here. `rest` is the same
    // trimmed line and begins with the verb, which the commands that take the rest of the line
    // rely on.
    const std::string_view verb = words.front();
    const std::size_t arguments = words.size() - 1;
    using Kind = ScriptCommand::Kind;
    if (verb == "wait") {
        command.kind = Kind::Wait;
        if (arguments != 1 || !ParseNumber(words[1], command.seconds) || command.seconds < 0.0)
            return "wait takes one number of seconds, 0 or more";
    } else if (verb == "idle") {
        command.kind = Kind::Idle;
        if (arguments != 1 || !ParseNumber(words[1], command.seconds) || command.seconds < 0.0 || command.seconds > 3600.0)
            return "idle takes one number of seconds, 0 to 3600";
    } else if (verb == "background") {
        command.kind = Kind::Background;
        // These are real seconds that Background sleeps through, so the limit keeps a slip in the
        // number from holding the run for more than an hour.
        if (arguments != 1 || !ParseNumber(words[1], command.seconds) || command.seconds < 0.0 || command.seconds > 3600.0)
            return "background takes one number of seconds, 0 to 3600";
    } else if (verb == "tap") {
        command.kind = Kind::Tap;
        double x = 0.0, y = 0.0;
        if (arguments != 2 || !ParseNumber(words[1], x) || !ParseNumber(words[2], y))
            return "tap takes two numbers, X and Y in design pixels";
        command.x = static_cast<float>(x);
        command.y = static_cast<float>(y);
    } else if (verb == "tap-cell") {
        command.kind = Kind::TapCell;
        // The range is left to TapCell, since the size of the board is known only when the command
        // runs.
        if (arguments != 2 || !ParseInt(words[1], command.cellX) || !ParseInt(words[2], command.cellY))
            return "tap-cell takes two whole numbers, the column X and the row Y";
    } else if (verb == "wait-for") {
        command.kind = Kind::WaitFor;
        // The name is a single word, so one with a space in it fails on the argument count. It may
        // be a path such as Panel/Close, which MatchesPath takes apart.
        if (arguments != 2 || !ParseNumber(words[2], command.seconds) || command.seconds < 0.0)
            return "wait-for takes a node name and the most seconds to wait, 0 or more";
        command.name = std::string(words[1]);
    } else if (verb == "tap-node") {
        command.kind = Kind::TapNode;
        if (arguments != 1) return "tap-node takes one node name";
        command.name = std::string(words[1]);
    } else if (verb == "key") {
        command.kind = Kind::Key;
        if (arguments != 1) return "key takes one key name";
        command.name = std::string(words[1]);
        command.key = ScriptKeyCode(words[1]);
        // ScriptKeyCode gives 0 for a name it does not know, so a misspelt key is found while
        // parsing, not halfway through a run.
        if (command.key == 0) return "unknown key '" + std::string(words[1]) + "'";
    } else if (verb == "screenshot" || verb == "dump") {
        command.kind = verb == "dump" ? Kind::Dump : Kind::Screenshot;
        // The file name is the rest of the line, so it may hold spaces.
        if (arguments == 0) return std::string(verb) + " takes a file name";
        // For "dump out/my file.json", cutting the verb's four letters and trimming leaves "out/my
        // file.json". Using `rest` instead of the words keeps the spacing inside the name.
        command.file = std::filesystem::path(std::string(Trim(rest.substr(verb.size()))));
    } else if (verb == "type") {
        command.kind = Kind::Type;
        // The text is the rest of the line after one space, so it may hold spaces (not '#', which starts a comment).
        if (arguments == 0) return "type takes the text to type";
        // Spaces between the words are kept, those at both ends are trimmed off.
        command.typed = std::string(Trim(rest.substr(verb.size())));
    } else if (verb == "board") {
        command.kind = Kind::Board;
        for (std::size_t i = 1; i < words.size(); ++i) {
            int number = 0;
            // 0 to 11 is checked here; whether there are as many numbers as cells is checked by
            // SetBoard against the board on screen.
            if (!ParseInt(words[i], number) || number < 0 || number > 11)
                return "board takes the numbers of the cells, each 0 (empty) to 11";
            command.numbers.push_back(number);
        }
        if (command.numbers.empty()) return "board takes the numbers of the cells, each 0 (empty) to 11";
    } else {
        return "unknown command '" + std::string(verb) + "'";
    }
    return {};
}

}  // namespace

// Parsing stops at the first bad line and clears the commands already read, so a caller cannot run
// half a script by mistake. A source with nothing but blanks and comments is ok and has no
// commands.
ScriptParseResult ParseScript(std::string_view source) {
    ScriptParseResult result;
    int number = 0;
    std::size_t start = 0;
    // The "<=" covers an empty source and a last line without a newline. For "a\nb", of size 3,
    // the first line ends at 1, the second runs from 2 to 3, and `start` becomes 4, which ends the
    // loop.
    while (start <= source.size()) {
        // Counted before blank and comment lines are skipped, so the number in an error is the
        // line's place in the file.
        ++number;
        const std::size_t end = std::min(source.find('\n', start), source.size());
        std::string_view line = source.substr(start, end - start);
        start = end + 1;
        // A '#' cuts the line wherever it stands, within a file name too.
        if (const std::size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        line = Trim(line);
        if (line.empty()) continue;
        ScriptCommand command;
        command.line = number;
        command.text = std::string(line);
        if (const std::string problem = ParseLine(Words(line), line, command); !problem.empty()) {
            result.error = "line " + std::to_string(number) + ": " + problem + ": " + command.text;
            result.commands.clear();
            return result;
        }
        result.commands.push_back(std::move(command));
    }
    result.ok = true;
    return result;
}

ScriptParseResult LoadScript(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        ScriptParseResult result;
        result.error = "cannot read the script " + file.string();
        return result;
    }
    std::ostringstream text;
    // An empty file sets the fail bit of `text`, but str() still returns an empty string, which
    // parses as a script without commands.
    text << in.rdbuf();
    return ParseScript(text.str());
}

// The names listed here are tried first, in any letter case, and "back" means the Escape key. 0
// stands for an unknown name.
std::int32_t ScriptKeyCode(std::string_view name) {
    const std::string lower = Lower(name);
    if (lower == "escape" || lower == "esc" || lower == "back") return SDLK_ESCAPE;
    if (lower == "enter" || lower == "return") return SDLK_RETURN;
    if (lower == "up") return SDLK_UP;
    if (lower == "down") return SDLK_DOWN;
    if (lower == "left") return SDLK_LEFT;
    if (lower == "right") return SDLK_RIGHT;
    if (lower == "space") return SDLK_SPACE;
    if (lower == "tab") return SDLK_TAB;
    if (lower == "backspace") return SDLK_BACKSPACE;
    // Letters, digits, F1 ... and the rest of SDL's names.
    const SDL_Keycode key = SDL_GetKeyFromName(std::string(name).c_str());
    return key == SDLK_UNKNOWN ? 0 : static_cast<std::int32_t>(key);
}

ScriptRunner::ScriptRunner(engine::Host& host, DumpWriter dump) : host_(host), dump_(std::move(dump)) {}

// Runs the commands in order until one fails, and keeps that problem in error_. Clearing it first
// means a second run does not show the error of an earlier one.
bool ScriptRunner::Run(const std::vector<ScriptCommand>& commands) {
    error_.clear();
    for (const ScriptCommand& command : commands) {
        // A game that is already quitting ends the script as a success, so a script may itself
        // cause the quit; the commands after that are dropped.
        if (host_.GetEngine().IsQuitting()) return true;
        if (const std::string problem = Execute(command); !problem.empty()) {
            error_ = "line " + std::to_string(command.line) + ": " + problem + ": " + command.text;
            return false;
        }
    }
    return true;
}

std::string ScriptRunner::Execute(const ScriptCommand& command) {
    engine::EventSystem& events = engine::EventSystem::Of(host_.GetEngine());
    using Kind = ScriptCommand::Kind;
    switch (command.kind) {
        case Kind::Wait:
            Wait(host_, command.seconds);
            return {};
        case Kind::Tap:
            // Reports no problem whatever lies under the point, unlike tap-cell and tap-node,
            // which fail when their target is not there.
            events.InjectTap({command.x, command.y});
            host_.Step();
            return {};
        case Kind::TapCell:
            return TapCell(command.cellX, command.cellY);
        case Kind::TapNode:
            return TapNode(command.name);
        case Kind::Key:
            events.InjectKey(command.key);
            host_.Step();
            return {};
        case Kind::Type:
            // Typed text goes to the focused input field, as the window's text input delivers it.
            if (!events.Selected()) return "no input field is focused (tap-node one first)";
            events.InjectText(command.typed);
            host_.Step();
            return {};
        case Kind::Screenshot:
            return TakeScreenshot(host_, command.file) ? std::string() : "cannot write the screenshot";
        case Kind::Dump:
            // Without a dump writer the command does nothing and counts as done.
            return !dump_ || dump_(command.file) ? std::string() : "cannot write the dump";
        case Kind::Board:
            return SetBoard(command.numbers);
        case Kind::WaitFor:
            return WaitFor(command.name, command.seconds);
        case Kind::Background:
            Background(command.seconds);
            return {};
        case Kind::Idle:
            // A host with a canvas is headless and has no window loop to measure, so idle becomes
            // a plain wait there.
            if (host_.Canvas()) Wait(host_, command.seconds);
            else Idle(command.seconds);
            return {};
    }
    return "unknown command";
}

// Takes the CPU time and the frame counters before and after RunWindowedFor and logs the
// differences, so whatever the run cost earlier is not included.
void ScriptRunner::Idle(double seconds) {
    // What the window's own loop cost meanwhile, for the idle benchmark: the process's CPU time (every thread)
    // and what its frames drew.
    const auto cpu = [] {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        // Joins the two parts of a timeval: 2 s and 500000 microseconds give 2.5. User and system
        // time are added up below.
        const auto of = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
        return of(usage.ru_utime) + of(usage.ru_stime);
    };
    const engine::Host::FrameCounts before = host_.Counts();
    const double start = cpu();
    host_.RunWindowedFor(seconds);
    const double spent = cpu() - start;
    const engine::Host::FrameCounts after = host_.Counts();
    char line[256];
    // The percentage is CPU time over the requested length: 0.05 s spent in 2 s logs 2.50 %.
    // Several busy threads can take it above 100. A length of 0 logs 0 instead of dividing by it.
    std::snprintf(line, sizeof line,
                  "idle %.2f s: %.4f s of CPU (%.2f %%), %llu frames, %llu drawn whole, %llu in parts of %llu rectangles",
                  seconds, spent, seconds > 0 ? spent / seconds * 100 : 0.0,
                  static_cast<unsigned long long>(after.frames - before.frames),
                  static_cast<unsigned long long>(after.whole - before.whole),
                  static_cast<unsigned long long>(after.parts - before.parts),
                  static_cast<unsigned long long>(after.rects - before.rects));
    engine::Log::Info(line);
}

// Serves the board of GameController_Vantle, and hands over to TapMoveMergeCell when the scene has
// no such controller. An empty cell is an error here but a valid target there.
std::string ScriptRunner::TapCell(int x, int y) {
    GameController_Vantle* controller = host_.GetEngine().FindComponent<GameController_Vantle>();
    if (!controller) return TapMoveMergeCell(x, y);
    if (controller->field.empty()) return "there is no board";
    const engine::Vector2Int size = controller->bricksCount;
    if (x < 0 || y < 0 || x >= size.x || y >= size.y)
        return "the board has " + std::to_string(size.x) + " columns and " + std::to_string(size.y) + " rows";
    const NumberedBrick* brick = controller->Get(x, y);
    if (!brick) return "there is no brick in that cell";
    // The brick's picture is what the player touches.
    const engine::Image* picture = brick->sprite.Get();
    const engine::Node& target = picture ? picture->GetNode() : brick->GetNode();
    if (!engine::EventSystem::Of(host_.GetEngine()).InjectTapOnNode(target)) return "the brick is not shown";
    host_.Step();
    return {};
}

// The move-and-merge board: a brick's picture, or the empty cell under it, is what the player touches.
std::string ScriptRunner::TapMoveMergeCell(int x, int y) {
    const movemerge::GameController* controller = host_.GetEngine().FindComponent<movemerge::GameController>();
    if (!controller || controller->field.empty()) return "there is no board";
    const engine::Vector2Int size = controller->bricksCount;
    if (x < 0 || y < 0 || x >= size.x || y >= size.y)
        return "the board has " + std::to_string(size.x) + " columns and " + std::to_string(size.y) + " rows";
    // Starts with the node of the empty cell and swaps it for the brick's when one lies there, so
    // both kinds of cell can be tapped.
    const engine::Node* target = controller->EmptyBrick({x, y});
    if (const NumberedBrick* brick = controller->Get({x, y})) {
        const engine::Image* picture = brick->sprite.Get();
        target = picture ? &picture->GetNode() : &brick->GetNode();
    }
    if (!target || !engine::EventSystem::Of(host_.GetEngine()).InjectTapOnNode(*target)) return "the cell is not shown";
    host_.Step();
    return {};
}

namespace {

// True when `node` is named by the last part of `path` ("A/B/name") and its parents, nearest first, by the rest.
bool MatchesPath(const engine::Node& node, std::string_view path) {
    // Climbs the parents while shortening the path from its end. For "Panel/Close" the node has to
    // be named Close and its parent Panel; then no slash is left and it matches, whatever lies
    // above Panel.
    const engine::Node* at = &node;
    while (true) {
        const std::size_t slash = path.rfind('/');
        const std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
        // Running out of parents before the path is used up is no match.
        if (!at || at->Name() != last) return false;
        if (slash == std::string_view::npos) return true;
        path = path.substr(0, slash);
        at = at->Parent();
    }
}

std::string_view LastPart(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

// Returns all visible matches, so that TapNode can tell one from several. The pointers are not
// owned, and the callers are done with them before they step the host again, since a frame may
// change the scene.
std::vector<const engine::Node*> ScriptRunner::VisibleNodes(const std::string& name) {
    engine::Engine& engine = host_.GetEngine();
    const std::string_view last = LastPart(name);
    // A node is visible when it, or something below it, is drawn this frame.
    engine::DrawList list;
    const engine::Vector2Int screen = engine.ScreenSize();
    // Built on the spot, not taken from the last drawn frame, so WaitFor can search while it has
    // rendering switched off.
    list.Build(engine, {static_cast<float>(screen.x), static_cast<float>(screen.y)});
    std::unordered_set<const engine::Node*> seen;
    std::vector<const engine::Node*> named;
    for (const engine::DrawItem& item : list.Items()) {
        if (item.alpha <= 0.0f) continue;
        // The climb ends at a node already seen, as its parents were checked with it, so no node
        // is added twice. Comparing the last part first spares most nodes the walk in MatchesPath.
        for (const engine::Node* node = item.node; node && seen.insert(node).second; node = node->Parent())
            if (node->Name() == last && MatchesPath(*node, name)) named.push_back(node);
    }
    return named;
}

// Looks once before the first step, so a time of 0 still finds a node that is visible now.
std::string ScriptRunner::WaitFor(const std::string& name, double seconds) {
    engine::Engine& engine = host_.GetEngine();
    // Rounds up to whole frames, so 0.25 s at 0.1 s a frame allows 3. The small subtraction
    // absorbs floating-point noise: a quotient of 5.0000004 gives 5 frames, not 6.
    const int most = static_cast<int>(std::ceil(seconds / host_.Options().fixedDelta - 1e-6));
    // As in a wait, the frames in between are not drawn headless; the one after the node shows up is.
    const bool drawing = engine.RenderingEnabled();
    const bool skip = host_.Canvas() && drawing;
    if (skip) engine.SetRenderingEnabled(false);
    bool found = !VisibleNodes(name).empty();
    for (int frame = 0; frame < most && !found && !engine.IsQuitting(); ++frame) {
        host_.Step();
        found = !VisibleNodes(name).empty();
    }
    if (skip) {
        // Rendering has to be back on before this step for the canvas to be drawn. The step comes
        // on top of `most` and is made whether or not the node was found.
        engine.SetRenderingEnabled(drawing);
        host_.Step();
    }
    // Quitting counts as success here too, which lets Run end the script without an error.
    if (found || engine.IsQuitting()) return {};
    std::ostringstream waited;
    // A stream writes 2 as "2", where std::to_string would give "2.000000".
    waited << seconds;
    return "no visible node is named '" + name + "' after " + waited.str() + " s";
}

// Needs exactly one match, since tapping one of several would be a guess. A longer path can tell
// them apart: Shop/Close instead of Close.
std::string ScriptRunner::TapNode(const std::string& name) {
    engine::Engine& engine = host_.GetEngine();
    const std::vector<const engine::Node*> named = VisibleNodes(name);
    if (named.empty()) return "no visible node is named '" + name + "'";
    if (named.size() > 1) return std::to_string(named.size()) + " visible nodes are named '" + name + "'";
    if (!engine::EventSystem::Of(engine).InjectTapOnNode(*named.front())) return "the node is not active";
    host_.Step();
    return {};
}

// Replaces the whole board, so the count of numbers has to equal the count of cells; nothing is
// touched before that check. The move-and-merge board is used when the scene has no
// GameController_Vantle.
std::string ScriptRunner::SetBoard(const std::vector<int>& numbers) {
    GameController_Vantle* controller = host_.GetEngine().FindComponent<GameController_Vantle>();
    if (!controller) {
        movemerge::GameController* moveMerge = host_.GetEngine().FindComponent<movemerge::GameController>();
        if (!moveMerge || moveMerge->field.empty()) return "there is no board";
        if (numbers.size() != moveMerge->field.size())
            return "the board has " + std::to_string(moveMerge->field.size()) + " cells, not " +
                   std::to_string(numbers.size());
        moveMerge->Arrange(numbers);
        host_.Step();
        return {};
    }
    if (controller->field.empty()) return "there is no board";
    if (numbers.size() != controller->field.size())
        return "the board has " + std::to_string(controller->field.size()) + " cells, not " +
               std::to_string(numbers.size());
    controller->Clear();
    // The old handles are replaced by as many empty ones, and the selection is emptied as well, so
    // LoadGame starts without anything that refers to the previous bricks.
    controller->field.assign(controller->field.size(), {});
    controller->selectBricks.clear();
    controller->curSelect = {};
    controller->LoadGame(numbers);
    host_.Step();
    return {};
}

void ScriptRunner::Background(double seconds) {
    engine::Engine& engine = host_.GetEngine();
    // Leaving goes from focus lost to paused, and coming back undoes it in reverse. No frame runs
    // during the sleep; the step at the end is the first one the game gets after its return.
    engine.NotifyApplicationFocus(false);
    engine.NotifyApplicationPause(true);
    // The game's clocks of the wall (the welcome-back interstitial, the day change) see the time away.
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    engine.NotifyApplicationPause(false);
    engine.NotifyApplicationFocus(true);
    host_.Step();
}

void ScriptRunner::Wait(engine::Host& host, double seconds) {
    // Written as a negated comparison so that NaN returns too, along with 0 and negative times. No
    // frame runs then.
    if (!(seconds > 0.0)) return;
    // Uses the same rounding as WaitFor.
    const int frames = static_cast<int>(std::ceil(seconds / host.Options().fixedDelta - 1e-6));
    engine::Engine& engine = host.GetEngine();
    // Headless, nobody sees the frames in between: only the last is drawn, so the canvas shows the moment the
    // wait ends (for a screenshot) at a fraction of the cost.
    if (host.Canvas() && engine.RenderingEnabled() && frames > 1) {
        // The total stays the same: of 60 frames, 59 run undrawn and 1 is drawn. The condition
        // above leaves out an engine whose rendering is already off, so this never switches it on
        // against the caller's setting.
        engine.SetRenderingEnabled(false);
        host.RunFrames(frames - 1);
        engine.SetRenderingEnabled(true);
        host.RunFrames(1);
        return;
    }
    host.RunFrames(frames);
}

bool ScriptRunner::TakeScreenshot(engine::Host& host, const std::filesystem::path& file) {
    // Headless, the canvas is saved as the last drawn frame left it, without a step.
    if (SDL_Surface* canvas = host.Canvas()) return engine::SaveSurfacePng(canvas, file);
    // The callback shares ownership of the flag, so it stays valid even if it is called after this
    // function has returned. When the step below does not produce the picture, the flag is still
    // false and the command fails.
    auto written = std::make_shared<bool>(false);
    engine::ScheduleScreenshot(host.GetEngine(), host.GetEngine().Time(), file, [written](bool ok) { *written = ok; });
    host.Step();
    return *written;
}
