/*
 * Sends log lines to stderr, to an open log file and to the live captures, all under the one mutex
 * in LogState. Log::Write is the centre: it formats the line, adds its bytes to the running size
 * and has the file rotated once that size reaches the limit. LogCapture objects enter themselves
 * in the shared list when built and leave it when destroyed. The rotation limit is read when a
 * file is opened, so the variable's name has to be set before that.
 */
#include "engine/core/Log.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {
namespace {

struct LogState {
    std::mutex mutex;
    FILE* file = nullptr;
    std::filesystem::path path;
    std::uintmax_t size = 0;      // bytes in the file so far
    std::uintmax_t rotateAt = 0;  // rotate once the file holds this many
    bool echo = true;
    LogLevel stderrLevel = LogLevel::Info;
    std::vector<LogCapture*> captures;
};

LogState& State() {
    static LogState state;
    return state;
}

FILE* OpenAppending(const std::filesystem::path& path, std::uintmax_t& size) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return nullptr;
    struct stat status {};
    // An existing file counts with its present length, so the limit covers text from earlier runs
    // too.
    size = ::fstat(fd, &status) == 0 ? std::uintmax_t(status.st_size) : 0;
    FILE* file = ::fdopen(fd, "a");
    if (!file) ::close(fd);
    return file;
}

// Called with the mutex held, after a line: a full file moves to ".1" and a new one starts.
void RotateIfFull(LogState& state) {
    if (!state.file || state.rotateAt == 0 || state.size < state.rotateAt) return;
    // Closed before the rename, since an open stream would go on writing to the renamed file.
    std::fclose(state.file);
    RotateLogFiles(state.path);
    // The size is replaced through the reference, so counting starts again with the new file.
    state.file = OpenAppending(state.path, state.size);
}

}  // namespace

namespace {
std::string& RotationVariable() {
    static std::string name;
    return name;
}
}  // namespace

void SetLogRotationVariable(std::string name) { RotationVariable() = std::move(name); }

std::uintmax_t LogRotationBytes() {
    constexpr std::uintmax_t kDefault = 5u * 1024u * 1024u;
    if (RotationVariable().empty()) return kDefault;
    const char* text = std::getenv(RotationVariable().c_str());
    if (!text || !*text) return kDefault;
    char* end = nullptr;
    const unsigned long long bytes = std::strtoull(text, &end, 10);
    // The whole text has to be a number: "1000" gives 1000, while "10k" and "0" fall back to
    // 5242880. The minus test is needed because strtoull wraps negative input to a huge value
    // instead of failing.
    return *end == '\0' && bytes > 0 && text[0] != '-' ? std::uintmax_t(bytes) : kDefault;
}

void RotateLogFiles(const std::filesystem::path& path, int kept) {
    // Takes the failures of the calls below, which keeps them from throwing; they are not
    // reported.
    std::error_code error;
    const auto numbered = [&](int n) { return std::filesystem::path(path.string() + "." + std::to_string(n)); };
    if (kept < 1) {
        std::filesystem::remove(path, error);
        return;
    }
    // Works from the oldest down so that no rename lands on a file still to be moved. With kept =
    // 2, ".2" is removed, ".1" becomes ".2", then the live file becomes ".1".
    std::filesystem::remove(numbered(kept), error);
    for (int n = kept - 1; n >= 1; --n) {
        if (std::filesystem::exists(numbered(n), error)) std::filesystem::rename(numbered(n), numbered(n + 1), error);
    }
    if (std::filesystem::exists(path, error)) std::filesystem::rename(path, numbered(1), error);
}

std::string_view LogLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "info";
}

void Log::Info(std::string_view text) { Write(LogLevel::Info, text); }
void Log::Warning(std::string_view text) { Write(LogLevel::Warning, text); }
void Log::Error(std::string_view text) { Write(LogLevel::Error, text); }

void Log::Write(LogLevel level, std::string_view text) {
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    std::string_view name = LogLevelName(level);
    if (state.echo && level >= state.stderrLevel) {
        std::fprintf(stderr, "[%.*s] %.*s\n", int(name.size()), name.data(), int(text.size()), text.data());
    }
    if (state.file) {
        const int written =
            std::fprintf(state.file, "[%.*s] %.*s\n", int(name.size()), name.data(), int(text.size()), text.data());
        // Flushed per line, so the text has left the process's buffer if the program ends
        // abruptly.
        std::fflush(state.file);
        if (written > 0) state.size += std::uintmax_t(written);
        RotateIfFull(state);
    }
    for (LogCapture* capture : state.captures) capture->Record(level, text);
}

bool Log::OpenFile(const std::filesystem::path& path) {
    std::uintmax_t size = 0;
    // Opened before the old file is touched, so a failure leaves logging as it was.
    FILE* file = OpenAppending(path, size);
    if (!file) return false;
    const std::uintmax_t rotateAt = LogRotationBytes();
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    if (state.file) std::fclose(state.file);
    state.file = file;
    state.path = path;
    state.size = size;
    state.rotateAt = rotateAt;
    // A file already at the limit is moved aside at once.
    RotateIfFull(state);
    return true;
}

void Log::CloseFile() {
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    if (state.file) std::fclose(state.file);
    state.file = nullptr;
}

void Log::SetEchoToStderr(bool echo) {
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    state.echo = echo;
}

void Log::SetStderrLevel(LogLevel level) {
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    state.stderrLevel = level;
}

LogCapture::LogCapture() {
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    state.captures.push_back(this);
}

LogCapture::~LogCapture() {
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    // Must happen before the object is gone, as Write follows these pointers.
    std::erase(state.captures, this);
}

// Runs inside Write, which holds the mutex; locking it again here would deadlock.
void LogCapture::Record(LogLevel level, std::string_view text) { lines_.push_back({level, std::string(text)}); }

std::vector<LogLine> LogCapture::Lines() const {
    std::lock_guard lock(State().mutex);
    // A copy, so the caller can read it after the lock is released.
    return lines_;
}

std::size_t LogCapture::Count(std::string_view fragment) const {
    std::lock_guard lock(State().mutex);
    return std::size_t(std::count_if(lines_.begin(), lines_.end(),
                                     [&](const LogLine& line) { return line.text.find(fragment) != std::string::npos; }));
}

std::size_t LogCapture::Count(LogLevel level, std::string_view fragment) const {
    std::lock_guard lock(State().mutex);
    return std::size_t(std::count_if(lines_.begin(), lines_.end(), [&](const LogLine& line) {
        return line.level == level && line.text.find(fragment) != std::string::npos;
    }));
}

void LogCapture::Clear() {
    std::lock_guard lock(State().mutex);
    lines_.clear();
}

}  // namespace engine
