#pragma once
// Where the program keeps its files: the XDG config and data folders of "vantle-puzzle",
// or one folder for both when the player names one (--data-dir).

#include <filesystem>

namespace engine {

class Paths {
public:
    // The folder of the system preference store: $XDG_CONFIG_HOME/vantle-puzzle (~/.config/vantle-puzzle),
    // or the override. Created (mode 0700) on first use.
    static std::filesystem::path ConfigDir();
    // The persistent-data folder (save file, logs): $XDG_DATA_HOME/vantle-puzzle (~/.local/share/vantle-puzzle),
    // or the override. Created (mode 0700) on first use.
    static std::filesystem::path DataDir();

    // Moves both folders into `dir`; an empty path goes back to the XDG folders.
    static void SetOverride(const std::filesystem::path& dir);
    static const std::filesystem::path& Override();
};

}  // namespace engine
