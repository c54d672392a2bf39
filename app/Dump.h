#pragma once
// The JSON dump of a running game (--dump FILE and the script's dump command): what a test or a bug report
// needs to know about the moment.
//
//   "state"     the run-state name ("PLAYING", ...)      "score", "best"   the current and the best score
//   "board"     25 numbers in layout-array order (cell (x, y) at x * rows + y; 0 = empty)
//   "selected"  [[x, y], ...] the highlighted group      "stack"   entry names on the context stack, bottom first
//   "texts"     every visible text on screen, in draw order
//   "tutorial"  {"finished", "step", "force"}             "log"     the run's log lines ("INFO: ...")
//   "items"     {"magnet", "heart"}: the player's item counts
//   "timeScale" the game clock's time scale (0 while play is frozen)
//   "audio"     {"sound", "music"}: the switches (true = on); "musicState": "playing", "paused", "stopped" or
//               "none"; "played": the sound clips started since the last dump ("merge", ...)
//   "nodes"     the names of the nodes drawn this frame and of their parents, each once, in draw order
//
// A field whose subsystem is not there (no puzzle on screen, no player record loaded) is null.

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

#include <filesystem>
#include <string>

// The dump as pretty-printed JSON; `log` (may be null) holds the run's lines.
std::string DumpJson(engine::Engine& engine, const engine::LogCapture* log);
// Writes DumpJson to `file` (parent folders are made); false, with an error logged, when it cannot.
bool WriteDump(engine::Engine& engine, const engine::LogCapture* log, const std::filesystem::path& file);
