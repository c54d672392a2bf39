#include "config/StoreFile.h"

#include "engine/core/Log.h"
#include "util/AtomicFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <optional>

namespace {

namespace fs = std::filesystem;

fs::path Beside(const fs::path& file, std::string_view tag, const std::string& stamp, int attempt) {
    std::string name = file.filename().string() + "." + std::string(tag) + "-" + stamp;
    if (attempt > 1) name += "-" + std::to_string(attempt);
    return file.parent_path() / name;
}

// Moves `file` to a name no other file has; nullopt (reason in `error`) when it cannot.
std::optional<fs::path> MoveAside(const fs::path& file, std::string_view tag, std::string& error) {
    std::string stamp = UtcStamp();
    for (int attempt = 1; attempt <= 100; ++attempt) {
        fs::path target = Beside(file, tag, stamp, attempt);
        // RENAME_NOREPLACE: an earlier kept file with the same stamp must not be overwritten.
        if (::renameat2(AT_FDCWD, file.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return target;
        if (errno == EEXIST) continue;
        if (errno == EINVAL) {
            // A file system without RENAME_NOREPLACE: check, then rename.
            std::error_code code;
            if (fs::exists(target, code)) continue;
            if (::rename(file.c_str(), target.c_str()) == 0) return target;
        }
        error = std::strerror(errno);
        return std::nullopt;
    }
    error = "too many kept files with the same time stamp";
    return std::nullopt;
}

StoreFileOpen SetAside(const fs::path& file, const std::string& problem) {
    StoreFileOpen open;
    std::string error;
    if (std::optional<fs::path> kept = MoveAside(file, "corrupt", error)) {
        engine::Log::Error(file.string() + " " + problem + "; kept it as " + kept->string() + " and started afresh");
        open.outcome = StoreFileOpen::Outcome::StartedAfresh;
    } else {
        engine::Log::Error(file.string() + " " + problem + " and cannot be kept aside (" + error +
                           "); it will not be written this run");
        open.outcome = StoreFileOpen::Outcome::Blocked;
    }
    return open;
}

}  // namespace

std::string UtcStamp() {
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
    return text;
}

StoreFileOpen OpenStoreFile(const fs::path& file) {
    FileContent content = AtomicFile::Read(file);
    if (content.status == FileContent::Status::Absent) return {};
    if (content.status == FileContent::Status::Unreadable) return SetAside(file, "cannot be read (" + content.error + ")");

    StoreFileOpen open;
    try {
        open.document = nlohmann::ordered_json::parse(content.bytes);
    } catch (const nlohmann::ordered_json::parse_error& error) {
        // Never the parser's message: it quotes the file, which may hold the access token.
        return SetAside(file, "cannot be parsed (syntax error at byte " + std::to_string(error.byte) + ")");
    } catch (const nlohmann::ordered_json::exception& error) {
        // A number too large for a double, and the like.
        return SetAside(file, "cannot be parsed (JSON error " + std::to_string(error.id) + ")");
    }
    if (!open.document.is_object()) {
        return SetAside(file, std::string("cannot be parsed (its top is a JSON ") + open.document.type_name() +
                                  ", not an object)");
    }
    open.outcome = StoreFileOpen::Outcome::Parsed;
    open.bytes = std::move(content.bytes);
    return open;
}

bool WriteStoreFile(const fs::path& file, std::string_view text) {
    std::string error;
    if (AtomicFile::Write(file, text, AtomicFile::PrivateMode, &error)) return true;
    engine::Log::Error("cannot write " + file.string() + ": " + error);
    return false;
}

void ReportDroppedEntries(const fs::path& file, std::string_view bytes, const std::vector<std::string>& dropped) {
    if (dropped.empty()) return;
    for (const std::string& entry : dropped) engine::Log::Warning(file.string() + ": left out " + entry);

    std::string stamp = UtcStamp();
    for (int attempt = 1; attempt <= 100; ++attempt) {
        fs::path copy = Beside(file, "invalid", stamp, attempt);
        std::error_code code;
        if (fs::exists(copy, code)) continue;
        std::string error;
        if (AtomicFile::Write(copy, bytes, AtomicFile::PrivateMode, &error)) {
            engine::Log::Warning(file.string() + ": " + std::to_string(dropped.size()) +
                                 " entries could not be read; the file as it was is kept as " + copy.string());
        } else {
            engine::Log::Error("cannot keep a copy of " + file.string() + " as " + copy.string() + ": " + error);
        }
        return;
    }
}
