/*
 * Turns argument strings into a CommandLine by looking up each name in a static option table and
 * running that row's apply function on the result being built. Arguments are taken left to right,
 * so a repeated option keeps its last value, and the first problem ends the parse. The usage text
 * walks the same table, so a new row is both parsed and listed. Values are checked here, but
 * acting on them is left to the callers.
 */
#include "app/CommandLine.h"

#include "util/GameDesign.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <limits>
#include <system_error>

namespace {

// Applies an option's value (empty for a flag); returns an error text, or "" when it was fine.
using Apply = std::function<std::string(CommandLine&, std::string_view value)>;

// One row of the table. An empty `value` marks a flag, for which the parser refuses
// "--name=value"; otherwise it is the placeholder in the usage text and the sign that a value is
// required. The views point at string literals, so they stay valid for the whole run.
struct Option {
    std::string_view name;   // "--seed"
    std::string_view value;  // "N" for an option with a value, "" for a flag
    std::string_view help;
    Apply apply;
};

// Succeeds only when from_chars consumes the whole text, so "12x", " 12", "+1" and "-1" fail, as
// does a number beyond 64 bits.
bool ParseUnsigned(std::string_view text, std::uint64_t& out) {
    if (text.empty()) return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    return error == std::errc() && end == text.data() + text.size();
}

// Keeps the whole-text rule of ParseUnsigned. from_chars also reads "inf" and "nan", which
// isfinite turns away, so the range checks of the callers see ordinary numbers. The decimal
// separator is a point in any locale.
bool ParseSeconds(std::string_view text, double& out) {
    if (text.empty()) return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    return error == std::errc() && end == text.data() + text.size() && std::isfinite(out);
}

// The client speaks HTTPS only and appends the operation's path and a "?" query itself, so the root is an
// https address with a host and without a query, fragment, spaces or control characters.
bool IsBackendRoot(std::string_view text) {
    constexpr std::string_view scheme = "https://";
    if (text.substr(0, scheme.size()) != scheme) return false;
    const std::string_view rest = text.substr(scheme.size());
    if (rest.empty() || rest.front() == '/') return false;
    // Where char is signed, bytes from 0x80 up are negative and fall under the first comparison,
    // so raw non-ASCII addresses are refused there.
    for (const char c : rest)
        if (c <= ' ' || c == 0x7f || c == '?' || c == '#') return false;
    return true;
}

// The error_code overload makes a missing or inaccessible path count as no file instead of
// throwing. Opening it then tests the permission to read, which the file type does not show.
bool IsReadableFile(const std::filesystem::path& path) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return false;
    return std::ifstream(path, std::ios::binary).good();
}

// Language and scene names: no path separators or dots, so a name cannot reach outside its folder.
bool IsName(std::string_view text) {
    if (text.empty() || text.size() > 64) return false;
    // The cast is needed because isalnum is undefined for negative values other than EOF, which a
    // signed char can hold.
    for (const char c : text)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-') return false;
    return true;
}

// Built on first use and never changed, so the pointers FindOption returns stay valid. Row order
// is the order of the usage text. An apply function checks its value before writing it, and the
// text it returns completes "expected ..." in ParseCommandLine's message.
const std::vector<Option>& Options() {
    static const std::vector<Option> options = {
        {"--help", "", "show this help and exit",
         [](CommandLine& line, std::string_view) {
             // Parsing goes on after --help, so a bad argument later in the line gives an error
             // rather than a result with help set.
             line.help = true;
             return std::string();
         }},
        {"--headless", "", "run without a window, stepping frames of --dt as fast as possible",
         [](CommandLine& line, std::string_view) {
             line.host.headless = true;
             return std::string();
         }},
        {"--seed", "N", "seed of the random generator (a whole number); default: a new one each run",
         [](CommandLine& line, std::string_view value) {
             std::uint64_t seed = 0;
             if (!ParseUnsigned(value, seed))
                 return "a whole number from 0 to " + std::to_string(std::numeric_limits<std::uint64_t>::max());
             line.host.seed = seed;
             return std::string();
         }},
        {"--dt", "SECONDS", "frame time of headless runs, above 0 and at most 1 (default 0.0166667)",
         [](CommandLine& line, std::string_view value) {
             double seconds = 0.0;
             // Zero is refused because the script runner divides seconds by this delta to count
             // frames.
             if (!ParseSeconds(value, seconds) || seconds <= 0.0 || seconds > 1.0)
                 return std::string("a number of seconds above 0 and at most 1");
             line.host.fixedDelta = static_cast<float>(seconds);
             return std::string();
         }},
        {"--data-dir", "DIR", "keep the save file, settings and log in DIR instead of the XDG folders",
         [](CommandLine& line, std::string_view value) {
             if (value.empty()) return std::string("a folder");
             line.host.dataDir = std::filesystem::path(std::string(value));
             return std::string();
         }},
        {"--quit-after", "SECONDS", "begin quitting after this many seconds (of frame time, when headless)",
         [](CommandLine& line, std::string_view value) {
             double seconds = 0.0;
             // Zero is a valid time here, unlike for --dt.
             if (!ParseSeconds(value, seconds) || seconds < 0.0)
                 return std::string("a number of seconds, 0 or more");
             line.host.quitAfter = seconds;
             return std::string();
         }},
        {"--backend-root", "URL",
         "backend to talk to, e.g. https://127.0.0.1:8443/ (cipher settings: $VANTLE_BACKEND_SETTINGS)",
         [](CommandLine& line, std::string_view value) {
             if (!IsBackendRoot(value)) return std::string("an https:// address with a host, without ? or #");
             line.backendRoot = std::string(value);
             return std::string();
         }},
        {"--ca-file", "FILE", "trust only the certificate authority in this PEM file for the backend",
         [](CommandLine& line, std::string_view value) {
             std::error_code error;
             // Made absolute at once, so a later change of the working directory cannot point it
             // at another file. An empty value is refused below whatever absolute() made of it.
             const std::filesystem::path file = std::filesystem::absolute(std::string(value), error);
             if (value.empty() || error || !IsReadableFile(file)) return std::string("a readable PEM file");
             line.backendCaFile = file.lexically_normal();
             return std::string();
         }},
        {"--demo", "", "open the engine's showcase scene instead of the game",
         [](CommandLine& line, std::string_view) {
             line.demo = true;
             return std::string();
         }},
        {"--screenshot", "FILE", "write a PNG of the last frame to FILE (with --quit-after or --script)",
         [](CommandLine& line, std::string_view value) {
             if (value.empty()) return std::string("a file name");
             line.screenshot = std::filesystem::path(std::string(value));
             return std::string();
         }},
        {"--script", "FILE", "run the commands of FILE (wait, wait-for, tap, tap-node, ...)",
         [](CommandLine& line, std::string_view value) {
             // Checks readability alone; a script with a bad command passes here and fails in
             // LoadScript.
             if (value.empty() || !IsReadableFile(std::string(value))) return std::string("a readable script file");
             line.script = std::filesystem::path(std::string(value));
             return std::string();
         }},
        {"--dump", "FILE", "write the JSON dump of the game to FILE at the end of the run",
         [](CommandLine& line, std::string_view value) {
             if (value.empty()) return std::string("a file name");
             line.dump = std::filesystem::path(std::string(value));
             return std::string();
         }},
        {"--lang", "NAME", "the language of this run, e.g. ENGLISH, CHINESESIMPLIFIED or zh_CN",
         [](CommandLine& line, std::string_view value) {
             if (!IsName(value)) return std::string("a language name of letters, digits, _ or -");
             line.lang = std::string(value);
             return std::string();
         }},
        {"--pace", "fast|real", "headless frames as fast as possible (default) or at the pace of the wall clock",
         [](CommandLine& line, std::string_view value) {
             // Two values are left after this check, so a single comparison settles the boolean.
             // --redraw works the same way.
             if (value != "fast" && value != "real") return std::string("fast or real");
             line.host.realPace = value == "real";
             return std::string();
         }},
        {"--renderer", "auto|software|accelerated",
         "the window's renderer: the accelerated one on a real GPU only (auto, the default), or forced",
         [](CommandLine& line, std::string_view value) {
             if (value == "auto") line.host.renderer = engine::RendererChoice::Auto;
             else if (value == "software") line.host.renderer = engine::RendererChoice::Software;
             else if (value == "accelerated") line.host.renderer = engine::RendererChoice::Accelerated;
             else return std::string("auto, software or accelerated");
             return std::string();
         }},
        {"--redraw", "changes|whole",
         "in software, draw again only what changed since the last frame (changes, the default) or every frame whole",
         [](CommandLine& line, std::string_view value) {
             if (value != "changes" && value != "whole") return std::string("changes or whole");
             line.host.partialRedraw = value == "changes";
             return std::string();
         }},
        {"--autoplay", "", "let the puzzle play itself this run",
         [](CommandLine& line, std::string_view) {
             line.autoplay = true;
             return std::string();
         }},
        {"--ads", "simulated|offline|none",
         "ads from the simulated network with stand-in ads (default), the offline substitute (no ads, videos "
         "granted at once) or a network that never fills (settings: $VANTLE_AD_SETTINGS)",
         [](CommandLine& line, std::string_view value) {
             // ConfigureAds tests for "offline" and "none" and treats any other text as the
             // simulated network, so a new choice needs a branch there as well as a word here.
             if (value != "simulated" && value != "offline" && value != "none")
                 return std::string("simulated, offline or none");
             line.ads = std::string(value);
             return std::string();
         }},
        {"--scene", "NAME", "open the scene template Scene/NAME instead of the game (e.g. PuzzleTest)",
         [](CommandLine& line, std::string_view value) {
             if (!IsName(value)) return std::string("a scene name of letters, digits, _ or -");
             line.scene = std::string(value);
             return std::string();
         }},
    };
    return options;
}

// Matches the whole name exactly, with no abbreviations; -h is the one short form. Null means the
// name is not in the table.
const Option* FindOption(std::string_view name) {
    if (name == "-h") name = "--help";
    for (const Option& option : Options())
        if (option.name == name) return &option;
    return nullptr;
}

// The result has default options and ok left false, so values parsed before the error do not reach
// the caller.
CommandLineResult Fail(std::string error) {
    CommandLineResult result;
    result.error = std::move(error);
    return result;
}

}  // namespace

engine::HostOptions GameHostOptions() {
    engine::HostOptions options;
    options.title = "Vantle Puzzle";
    options.designSize = kGameDesignSize;
    options.windowWidth = kGameDesignSize.x / 2;
    options.windowHeight = kGameDesignSize.y / 2;
    options.partialRedraw = true;  // --redraw whole turns it off
    return options;
}

CommandLineResult ParseCommandLine(const std::vector<std::string>& args) {
    CommandLineResult result;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        // There are no positional arguments: a bare word, an empty argument and a lone "-" all end
        // the parse.
        if (arg.size() < 2 || arg[0] != '-') return Fail("unexpected argument '" + std::string(arg) + "'");
        // Splits at the first '=', so a value may contain another: "--dump=a=b.json" gives the
        // name "--dump" and the value "a=b.json". Without one, `equals` is npos and the name is
        // the whole argument.
        const std::size_t equals = arg.find('=');
        const std::string_view name = arg.substr(0, equals);
        const Option* option = FindOption(name);
        if (!option) return Fail("unknown option '" + std::string(name) + "'");

        std::string_view value;
        if (option->value.empty()) {
            if (equals != std::string_view::npos) return Fail("option '" + std::string(option->name) + "' takes no value");
        } else if (equals != std::string_view::npos) {
            // "--lang=" arrives here as an empty value, which is left for the apply function to
            // judge.
            value = arg.substr(equals + 1);
        } else if (i + 1 < args.size()) {
            // The next argument is taken whatever it looks like, so a value may begin with a dash.
            // Advancing `i` keeps the loop from reading that value as an option.
            value = args[++i];
        } else {
            return Fail("option '" + std::string(option->name) + "' needs a value (" + std::string(option->value) + ")");
        }

        if (const std::string problem = option->apply(result.options, value); !problem.empty())
            return Fail("bad value '" + std::string(value) + "' for " + std::string(option->name) + ": expected " + problem);
    }
    result.ok = true;
    return result;
}

CommandLineResult ParseCommandLine(int argc, const char* const* argv) {
    std::vector<std::string> args;
    // Starts at 1 to leave out the program name. With no further arguments the list is empty, and
    // an empty list parses as ok with the defaults.
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    return ParseCommandLine(args);
}

std::string CommandLineUsage(std::string_view program) {
    std::string usage = "usage: " + std::string(program) + " [options]\n\noptions:\n";
    for (const Option& option : Options()) {
        std::string left = "  " + std::string(option.name);
        if (!option.value.empty()) left += " " + std::string(option.value);
        // Help texts line up after 24 characters: "  --seed N" is 10 long and gets 14 spaces. A
        // longer left part, such as the one of --renderer, is followed by two spaces and its help
        // starts further right.
        if (left.size() < 24) left.resize(24, ' ');
        else left += "  ";
        usage += left + std::string(option.help) + "\n";
    }
    return usage;
}
