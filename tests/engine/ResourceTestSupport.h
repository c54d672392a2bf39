#pragma once
// Shared by the resource, template, scene and audio tests: a temporary resource folder that the loader points at
// while the fixture lives, with helpers to write files into it.

#include "engine/resources/Resources.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace enginetest {

class TempResourceFolder {
public:
    TempResourceFolder() {
        std::random_device seed;
        root_ = std::filesystem::temp_directory_path() /
                ("vantle-res-" + std::to_string(seed()) + "-" + std::to_string(seed()));
        std::filesystem::create_directories(root_);
        engine::Resources::SetRoot(root_);
    }
    ~TempResourceFolder() {
        engine::Resources::SetRoot({});
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    TempResourceFolder(const TempResourceFolder&) = delete;
    TempResourceFolder& operator=(const TempResourceFolder&) = delete;

    const std::filesystem::path& Root() const { return root_; }

    // Writes `relative` (with its extension) below the root, making folders as needed.
    void Write(const std::string& relative, std::string_view contents) const {
        const std::filesystem::path file = root_ / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
    }
    void WriteJson(const std::string& resourcePath, const nlohmann::json& json) const {
        Write(resourcePath + ".json", json.dump(2));
    }
    // A 16-bit mono PCM WAV of `seconds` of a quiet square wave (never silence, so a recording can find it).
    void WriteWav(const std::string& resourcePath, double seconds, int rate = 22050) const {
        const auto frames = static_cast<std::uint32_t>(seconds * rate);
        std::string data;
        auto put16 = [&data](std::uint16_t v) {
            data.push_back(static_cast<char>(v & 0xff));
            data.push_back(static_cast<char>(v >> 8));
        };
        auto put32 = [&data](std::uint32_t v) {
            for (int i = 0; i < 4; ++i) data.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
        };
        data += "RIFF";
        put32(36 + frames * 2);
        data += "WAVEfmt ";
        put32(16);
        put16(1);  // PCM
        put16(1);  // mono
        put32(static_cast<std::uint32_t>(rate));
        put32(static_cast<std::uint32_t>(rate * 2));
        put16(2);
        put16(16);
        data += "data";
        put32(frames * 2);
        for (std::uint32_t i = 0; i < frames; ++i) put16(static_cast<std::uint16_t>((i / 50) % 2 ? 6000 : -6000));
        Write(resourcePath + ".wav", data);
    }

private:
    std::filesystem::path root_;
};

}  // namespace enginetest
