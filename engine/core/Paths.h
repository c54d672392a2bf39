#pragma once
// Where the program keeps its files: the XDG config and data folders named after the program (SetAppFolder,
// before the first file is placed), or one folder for both when the player names one (--data-dir).

#include <filesystem>
#include <string>

namespace engine {

class Paths {
public:
    // The folder of the system preference store: $XDG_CONFIG_HOME/<app folder> (~/.config/<app folder>),
    // or the override. Created (mode 0700) on first use.
    static std::filesystem::path ConfigDir();
    // The persistent-data folder (save file, logs): $XDG_DATA_HOME/<app folder> (~/.local/share/<app folder>),
    // or the override. Created (mode 0700) on first use.
    static std::filesystem::path DataDir();

    // The program's folder name inside the XDG folders ("engine-app" until set). A name that is empty, "." or
    // "..", or holds a '/', is refused (false, warning) and the old name kept.
    static bool SetAppFolder(const std::string& name);
    static std::string AppFolder();

    // Moves both folders into `dir`; an empty path goes back to the XDG folders.
    static void SetOverride(const std::filesystem::path& dir);
    static const std::filesystem::path& Override();
};

}  // namespace engine
