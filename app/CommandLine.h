#pragma once
// The game's command line. Every option is one row of the table in CommandLine.cpp (name, value, help, how to
// apply it); the usage text is made from the same table.

#include "engine/core/Host.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// The game's name for its folders in the XDG config and data folders (engine::Paths::SetAppFolder), its log
// file's stem and the program's name in messages.
inline constexpr const char* kGameProgram = "vantle-puzzle";
// The environment variable that sets the size at which the game's logs rotate (tests set a small one).
inline constexpr const char* kLogMaxBytesVariable = "VANTLE_LOG_MAX_BYTES";

// The host options of the game before the command line: its window title, its portrait design
// (kGameDesignSize) and a window of half that size.
engine::HostOptions GameHostOptions();

struct CommandLine {
    engine::HostOptions host = GameHostOptions();
    bool help = false;
    std::string backendRoot;           // "" = the backend settings' root
    std::filesystem::path backendCaFile;  // absolute; "" = the settings' CA file, or the system's CAs
    bool demo = false;                    // open the engine's showcase scene instead of the game
    std::filesystem::path screenshot;     // "" = none; else a PNG of the last frame of a --quit-after run
    std::filesystem::path script;         // "" = none; else the commands to run (app/Script.h)
    std::filesystem::path dump;           // "" = none; else the JSON dump of the end of the run (app/Dump.h)
    std::string lang;                     // "" = the device's or the stored language
    bool autoplay = false;                // the puzzle controller taps bricks by itself this run
    std::string scene;                    // "" = the game; else the scene template "Scene/<scene>" to open
    std::string ads = "simulated";        // the ads: "simulated" network, "offline" substitute, or "none" (no fill)
};

struct CommandLineResult {
    bool ok = false;
    CommandLine options;
    std::string error;  // what was wrong, when !ok
};

// Parses the arguments after the program name. "--name value" and "--name=value" are both accepted;
// an unknown option, a missing value or a bad value gives !ok with an error naming it.
CommandLineResult ParseCommandLine(const std::vector<std::string>& args);
CommandLineResult ParseCommandLine(int argc, const char* const* argv);

// The usage text, one line per option.
std::string CommandLineUsage(std::string_view program);
