#pragma once
// Whole-file reads and crash-safe whole-file writes: every file the game writes goes through Write, so a
// crash or power cut leaves either the old content or the new one on disk, never a torn mix.

#include <filesystem>
#include <string>
#include <string_view>

// What a read found at a path.
struct FileContent {
    enum class Status { Read, Absent, Unreadable };

    Status status = Status::Absent;
    std::string bytes;  // the whole file when Read
    std::string error;  // why, when Unreadable
};

class AtomicFile {
public:
    // Mode for files that hold player data.
    static constexpr std::filesystem::perms PrivateMode =
        std::filesystem::perms::owner_read | std::filesystem::perms::owner_write;

    // Replaces `path` with `bytes`: writes a temporary file in the same folder, flushes it to disk, renames it
    // over `path` and flushes the folder. The new file gets exactly `mode` (whatever the umask). Returns false,
    // with the reason in `error` when given, if the new content could not be put in place; `path` then still
    // holds its old content. The folder must exist.
    static bool Write(const std::filesystem::path& path, std::string_view bytes,
                      std::filesystem::perms mode = PrivateMode, std::string* error = nullptr);

    // The whole file at `path`; Absent when nothing is there, Unreadable for anything else that fails
    // (a folder at the path, no permission, an I/O error).
    static FileContent Read(const std::filesystem::path& path);

    // Removes temporary files a killed writer of `path` left behind. Call only while no other process writes
    // `path` (the game does it when a store opens its file). Returns how many were removed.
    static int RemoveStaleTemporaries(const std::filesystem::path& path);

    // The prefix of the temporary files Write makes for `path` (".prefsData.txt.tmp-"), for tests.
    static std::string TemporaryPrefix(const std::filesystem::path& path);
};
