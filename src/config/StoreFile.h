#pragma once
// Opening and writing the preference stores' files, shared by both stores: a file that cannot be used is
// kept aside under a new name and logged, never lost and never a crash.

#include <nlohmann/json.hpp>

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What a store found when it opened its file.
struct StoreFileOpen {
    enum class Outcome {
        Parsed,         // `document` holds the file's JSON object
        Absent,         // no file yet
        StartedAfresh,  // the file could not be read or parsed; it was moved aside and logged
        Blocked,        // as StartedAfresh, but it could not be moved aside: do not write over it
    };
    Outcome outcome = Outcome::Absent;
    nlohmann::ordered_json document;
    std::string bytes;  // the file as read, when Parsed
};

// Reads and parses `file`. A file that cannot be read, is not JSON or whose top is not a JSON object is moved
// to "<name>.corrupt-<UTC time stamp>" beside it, with an error line naming both paths (when an earlier corrupt
// copy holds the same bytes, the file is removed instead and that copy named; old copies are pruned as by
// KeepCopyAside).
StoreFileOpen OpenStoreFile(const std::filesystem::path& file);

// Writes `text` to `file` atomically with mode 0600; an error line names the file when it fails.
bool WriteStoreFile(const std::filesystem::path& file, std::string_view text);

// The entries a store had to leave out of a parsed file ("IntData[2]: \"Value\" is not a 32-bit integer").
// When there are any, each is logged as a warning and the file as read is copied to
// "<name>.invalid-<UTC time stamp>" (see KeepCopyAside), so the next save loses nothing for good.
void ReportDroppedEntries(const std::filesystem::path& file, std::string_view bytes,
                          const std::vector<std::string>& dropped);

// How many kept-aside copies of each kind ("corrupt", "invalid") a store file keeps; older ones are removed.
inline constexpr std::size_t kKeptCopiesPerKind = 5;

// Keeps `bytes` beside `file` as "<name>.<tag>-<UTC time stamp>" (mode 0600), unless an earlier copy of that kind
// already holds the same bytes: then that copy is the answer and nothing is written (`earlier` says so). Afterwards
// only the newest kKeptCopiesPerKind copies of that kind are left. Nullopt (reason in `error`) when it cannot write.
std::optional<std::filesystem::path> KeepCopyAside(const std::filesystem::path& file, std::string_view tag,
                                                   std::string_view bytes, bool& earlier, std::string& error);

// The kept-aside copies of `file` of one kind, oldest first (by their time stamps).
std::vector<std::filesystem::path> KeptCopies(const std::filesystem::path& file, std::string_view tag);

// "20240501T101500Z": the current UTC time as the kept-aside files carry it.
std::string UtcStamp();
