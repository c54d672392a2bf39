#pragma once
// The engine log: information, warning and error lines with the fixed texts the game defines.
// Lines go to stderr and, once a file is opened, to the log file; a LogCapture records them for tests.
// Safe to call from any thread.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
    LogLevel level;
    std::string text;
};

std::string_view LogLevelName(LogLevel level);

class Log {
public:
    static void Info(std::string_view text);
    static void Warning(std::string_view text);
    static void Error(std::string_view text);
    static void Write(LogLevel level, std::string_view text);

    // Appends every later line to `path` (created, mode 0600). Returns false when it cannot be opened. When the
    // file reaches LogRotationBytes() it is rotated (RotateLogFiles) and a new one started.
    static bool OpenFile(const std::filesystem::path& path);
    static void CloseFile();

    // stderr echo is on by default; tests and benchmarks may turn it off.
    static void SetEchoToStderr(bool echo);
    // Lowest level echoed to stderr (the file and captures always get every line).
    static void SetStderrLevel(LogLevel level);
};

// Old log files kept beside a rotated one: "<name>.1" (the newer) and "<name>.2".
inline constexpr int kLogFilesKept = 2;
// Names the environment variable that sets the rotation size in bytes (the program chooses it; tests set a small
// size through it). Without one, or when it holds no positive number, files rotate at 5 MB.
void SetLogRotationVariable(std::string name);

// The size at which log files are rotated.
std::uintmax_t LogRotationBytes();
// "<path>.1" becomes "<path>.2" and so on up to `kept` (the oldest beyond goes), then `path` becomes "<path>.1".
void RotateLogFiles(const std::filesystem::path& path, int kept = kLogFilesKept);

// Records every line written while it lives. Captures nest; each sees the lines written during its life.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LogLine> Lines() const;
    // Lines containing `fragment` (at any level, or at `level` only).
    std::size_t Count(std::string_view fragment) const;
    std::size_t Count(LogLevel level, std::string_view fragment) const;
    bool Contains(std::string_view fragment) const { return Count(fragment) > 0; }
    void Clear();

private:
    friend class Log;
    void Record(LogLevel level, std::string_view text);
    std::vector<LogLine> lines_;
};

}  // namespace engine
