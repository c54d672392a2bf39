#include "config/StoreFile.h"

#include "engine/core/Log.h"
#include "util/AtomicFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <optional>
#include <utility>

namespace {

namespace fs = std::filesystem;

fs::path Beside(const fs::path& file, std::string_view tag, const std::string& stamp, int attempt) {
    std::string name = file.filename().string() + "." + std::string(tag) + "-" + stamp;
    if (attempt > 1) name += "-" + std::to_string(attempt);
    return file.parent_path() / name;
}

// "20240501T101500Z" or "20240501T101500Z-2": the part of a kept copy's name after "<name>.<tag>-".
struct CopyStamp {
    std::string stamp;
    int attempt = 1;
    friend auto operator<=>(const CopyStamp&, const CopyStamp&) = default;
};

std::optional<CopyStamp> ParseStamp(std::string_view text) {
    constexpr std::size_t kLength = 16;  // as UtcStamp writes it
    if (text.size() < kLength || text[8] != 'T' || text[kLength - 1] != 'Z') return std::nullopt;
    CopyStamp parsed{std::string(text.substr(0, kLength)), 1};
    std::string_view rest = text.substr(kLength);
    if (rest.empty()) return parsed;
    if (rest.front() != '-' || rest.size() < 2) return std::nullopt;
    int attempt = 0;
    for (char c : rest.substr(1)) {
        if (c < '0' || c > '9' || attempt > 1000) return std::nullopt;
        attempt = attempt * 10 + (c - '0');
    }
    parsed.attempt = attempt;
    return parsed;
}

// An earlier copy of that kind with exactly these bytes.
std::optional<fs::path> SameCopy(const fs::path& file, std::string_view tag, std::string_view bytes) {
    for (const fs::path& copy : KeptCopies(file, tag)) {
        std::error_code code;
        if (fs::file_size(copy, code) != bytes.size() || code) continue;
        FileContent content = AtomicFile::Read(copy);
        if (content.status == FileContent::Status::Read && content.bytes == bytes) return copy;
    }
    return std::nullopt;
}

// The first attempt number free for a new copy with `stamp`: after every copy of that stamp, so a new copy always
// sorts as the newest, even when older ones of the same second were pruned.
int FirstAttempt(const fs::path& file, std::string_view tag, const std::string& stamp) {
    const std::string prefix = file.filename().string() + "." + std::string(tag) + "-";
    int first = 1;
    for (const fs::path& copy : KeptCopies(file, tag)) {
        std::optional<CopyStamp> kept = ParseStamp(copy.filename().string().substr(prefix.size()));
        if (kept && kept->stamp == stamp) first = std::max(first, kept->attempt + 1);
    }
    return first;
}

// Only the newest copies of the kind stay; a failure to remove one is logged and harms nothing else.
void PruneCopies(const fs::path& file, std::string_view tag) {
    std::vector<fs::path> copies = KeptCopies(file, tag);
    if (copies.size() <= kKeptCopiesPerKind) return;
    for (std::size_t i = 0; i + kKeptCopiesPerKind < copies.size(); ++i) {
        std::error_code code;
        if (fs::remove(copies[i], code)) engine::Log::Info("removed the old kept copy " + copies[i].string());
        else if (code) engine::Log::Warning("cannot remove the old kept copy " + copies[i].string() + ": " + code.message());
    }
}

// Moves `file` to a name no other file has; nullopt (reason in `error`) when it cannot. A file whose bytes an
// earlier corrupt copy already holds is removed instead, and that copy is the answer.
// `bytes` is null when the file could not be read.
std::optional<fs::path> MoveAside(const fs::path& file, std::string_view tag, const std::string* bytes,
                                  std::string& error) {
    if (std::optional<fs::path> same = bytes ? SameCopy(file, tag, *bytes) : std::nullopt) {
        std::error_code code;
        if (fs::remove(file, code)) return same;
    }
    std::string stamp = UtcStamp();
    const int first = FirstAttempt(file, tag, stamp);
    for (int attempt = first; attempt < first + 100; ++attempt) {
        fs::path target = Beside(file, tag, stamp, attempt);
        // RENAME_NOREPLACE: an earlier kept file with the same stamp must not be overwritten.
        if (::renameat2(AT_FDCWD, file.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
            PruneCopies(file, tag);
            return target;
        }
        if (errno == EEXIST) continue;
        if (errno == EINVAL) {
            // A file system without RENAME_NOREPLACE: check, then rename.
            std::error_code code;
            if (fs::exists(target, code)) continue;
            if (::rename(file.c_str(), target.c_str()) == 0) {
                PruneCopies(file, tag);
                return target;
            }
        }
        error = std::strerror(errno);
        return std::nullopt;
    }
    error = "too many kept files with the same time stamp";
    return std::nullopt;
}

StoreFileOpen SetAside(const fs::path& file, const std::string* bytes, const std::string& problem) {
    StoreFileOpen open;
    std::string error;
    if (std::optional<fs::path> kept = MoveAside(file, "corrupt", bytes, error)) {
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
    if (content.status == FileContent::Status::Unreadable) return SetAside(file, nullptr, "cannot be read (" + content.error + ")");

    StoreFileOpen open;
    try {
        open.document = nlohmann::ordered_json::parse(content.bytes);
    } catch (const nlohmann::ordered_json::parse_error& error) {
        // Never the parser's message: it quotes the file, which may hold the access token.
        return SetAside(file, &content.bytes, "cannot be parsed (syntax error at byte " + std::to_string(error.byte) + ")");
    } catch (const nlohmann::ordered_json::exception& error) {
        // A number too large for a double, and the like.
        return SetAside(file, &content.bytes, "cannot be parsed (JSON error " + std::to_string(error.id) + ")");
    }
    if (!open.document.is_object()) {
        return SetAside(file, &content.bytes, std::string("cannot be parsed (its top is a JSON ") + open.document.type_name() +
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

    bool earlier = false;
    std::string error;
    if (std::optional<fs::path> copy = KeepCopyAside(file, "invalid", bytes, earlier, error)) {
        engine::Log::Warning(file.string() + ": " + std::to_string(dropped.size()) +
                             " entries could not be read; the file as it was is kept as " + copy->string() +
                             (earlier ? " (kept before)" : ""));
    } else {
        engine::Log::Error("cannot keep a copy of " + file.string() + " beside it: " + error);
    }
}

std::optional<fs::path> KeepCopyAside(const fs::path& file, std::string_view tag, std::string_view bytes,
                                      bool& earlier, std::string& error) {
    earlier = false;
    if (std::optional<fs::path> same = SameCopy(file, tag, bytes)) {
        earlier = true;
        return same;
    }
    const std::string stamp = UtcStamp();
    const int first = FirstAttempt(file, tag, stamp);
    for (int attempt = first; attempt < first + 100; ++attempt) {
        fs::path copy = Beside(file, tag, stamp, attempt);
        std::error_code code;
        if (fs::exists(copy, code)) continue;
        if (!AtomicFile::Write(copy, bytes, AtomicFile::PrivateMode, &error)) return std::nullopt;
        PruneCopies(file, tag);
        return copy;
    }
    error = "too many kept files with the same time stamp";
    return std::nullopt;
}

std::vector<fs::path> KeptCopies(const fs::path& file, std::string_view tag) {
    const std::string prefix = file.filename().string() + "." + std::string(tag) + "-";
    std::vector<std::pair<CopyStamp, fs::path>> found;
    std::error_code code;
    fs::directory_iterator it(file.parent_path().empty() ? fs::path(".") : file.parent_path(), code);
    for (; !code && it != fs::directory_iterator(); it.increment(code)) {
        const std::string name = it->path().filename().string();
        if (name.rfind(prefix, 0) != 0) continue;
        // Temporaries of a copy being written, and names not ours, are left alone.
        std::optional<CopyStamp> stamp = ParseStamp(std::string_view(name).substr(prefix.size()));
        if (stamp && it->is_regular_file(code)) found.emplace_back(std::move(*stamp), it->path());
    }
    std::sort(found.begin(), found.end());
    std::vector<fs::path> copies;
    for (auto& [stamp, path] : found) copies.push_back(std::move(path));
    return copies;
}
