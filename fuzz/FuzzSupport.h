#pragma once
// What the fuzz targets share: the input as text, a quiet log, and a scratch folder of the process's own for the
// targets that read files (the stores keep unreadable files aside beside them, so it is emptied for each input).

#include "engine/core/Log.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

namespace fuzzsupport {

inline std::string_view Text(const std::uint8_t* data, std::size_t size) {
    return size == 0 ? std::string_view() : std::string_view(reinterpret_cast<const char*>(data), size);
}

// Millions of inputs each log a line or two; none of it is worth printing.
inline void QuietLog() {
    engine::Log::SetEchoToStderr(false);
}

// An empty folder for this process, in memory when /dev/shm is there; removed at exit.
inline const std::filesystem::path& ScratchDir() {
    struct Scratch {
        std::filesystem::path path;
        Scratch() {
            std::error_code error;
            std::filesystem::path base = "/dev/shm";
            if (!std::filesystem::is_directory(base, error)) base = std::filesystem::temp_directory_path();
            path = base / ("vantle-fuzz-" + std::to_string(::getpid()));
            std::filesystem::create_directories(path, error);
        }
        ~Scratch() {
            std::error_code error;
            std::filesystem::remove_all(path, error);
        }
    };
    static const Scratch scratch;
    return scratch.path;
}

// Removes everything in the scratch folder.
inline void EmptyScratch() {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(ScratchDir(), error))
        std::filesystem::remove_all(entry.path(), error);
}

// Writes `bytes` to `file`, replacing it.
inline void WriteFile(const std::filesystem::path& file, std::string_view bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace fuzzsupport
