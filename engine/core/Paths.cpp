/*
 * Works out the config and data folders and creates them when asked. The override folder and the
 * app folder name are function-local statics guarded by one mutex, built on first use, so calls
 * made during static initialisation find them ready. Both folder queries read that state afresh,
 * so a new name or override affects later queries, while paths already returned stay as they were.
 */
#include "engine/core/Paths.h"

#include "engine/core/Log.h"

#include <cstdlib>
#include <mutex>
#include <system_error>

namespace engine {
namespace {

std::mutex& PathMutex() {
    static std::mutex mutex;
    return mutex;
}

std::filesystem::path& OverrideDir() {
    static std::filesystem::path dir;
    return dir;
}

std::string& AppFolderName() {
    static std::string name = "engine-app";
    return name;
}

std::filesystem::path HomeDir() {
    const char* home = std::getenv("HOME");
    if (home && *home) return home;
    return std::filesystem::temp_directory_path();
}

// $VAR when it is an absolute path (as XDG asks), else $HOME/fallback.
std::filesystem::path XdgBase(const char* var, const char* fallback) {
    const char* value = std::getenv(var);
    if (value && *value == '/') return value;
    return HomeDir() / fallback;
}

std::filesystem::path Ensure(std::filesystem::path dir) {
    std::error_code error;
    // Permissions are set only on a folder created here; one that already exists keeps its mode.
    // The path is returned even when creation fails, so callers meet the failure when they open a
    // file.
    if (!std::filesystem::exists(dir, error)) {
        std::filesystem::create_directories(dir, error);
        if (error) {
            Log::Error("cannot create folder " + dir.string() + ": " + error.message());
        } else {
            std::filesystem::permissions(dir, std::filesystem::perms::owner_all, error);
        }
    }
    return dir;
}

}  // namespace

std::filesystem::path Paths::ConfigDir() {
    std::lock_guard lock(PathMutex());
    if (!OverrideDir().empty()) return Ensure(OverrideDir());
    return Ensure(XdgBase("XDG_CONFIG_HOME", ".config") / AppFolderName());
}

std::filesystem::path Paths::DataDir() {
    std::lock_guard lock(PathMutex());
    if (!OverrideDir().empty()) return Ensure(OverrideDir());
    return Ensure(XdgBase("XDG_DATA_HOME", ".local/share") / AppFolderName());
}

bool Paths::SetAppFolder(const std::string& name) {
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
        name.find('\0') != std::string::npos) {
        // AppFolder() takes the mutex itself, and std::mutex is not recursive, so this message has
        // to be built before the lock below.
        Log::Warning("the folder name '" + name + "' is not usable; keeping '" + AppFolder() + "'");
        return false;
    }
    std::lock_guard lock(PathMutex());
    AppFolderName() = name;
    return true;
}

std::string Paths::AppFolder() {
    std::lock_guard lock(PathMutex());
    return AppFolderName();
}

void Paths::SetOverride(const std::filesystem::path& dir) {
    std::lock_guard lock(PathMutex());
    // A relative path is fixed against the current directory now, so a later change of directory
    // cannot move the files. Empty stays empty because that is the mark for no override.
    OverrideDir() = dir.empty() ? dir : std::filesystem::absolute(dir);
}

const std::filesystem::path& Paths::Override() { return OverrideDir(); }

}  // namespace engine
