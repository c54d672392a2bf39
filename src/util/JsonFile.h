#pragma once
// Reading a small settings file that must hold one JSON object. Header-only, so that libraries without the
// engine (the backend protocol, the reference server) can use it too.

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

// The file's object, or nothing with `error` saying why ("cannot open F", "F is not a JSON object").
inline std::optional<nlohmann::json> ReadJsonObjectFile(const std::filesystem::path& file, std::string* error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        if (error) *error = "cannot open " + file.string();
        return std::nullopt;
    }
    std::stringstream text;
    text << in.rdbuf();
    nlohmann::json doc = nlohmann::json::parse(text.str(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        if (error) *error = file.string() + " is not a JSON object";
        return std::nullopt;
    }
    return doc;
}
