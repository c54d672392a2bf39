#pragma once
// The art manifest (assets/art/manifest.json): which picture comes from which SVG template, at what size,
// with which values. A picture with "for_each" is made once per row of a table (the bricks: once per number);
// a picture with "palette" sees every row of a table at once, each value named with the row's n (base_3).

#include "Template.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace art {

struct PictureJob {
    std::string name;               // resource path, e.g. "Textures/brick_7"
    std::filesystem::path svg;      // template file
    int width = 0;
    int height = 0;
    Vars vars;                      // palette < table defaults < picture "set" < row, plus width, height, name
};

// Reads picture number `index` of the manifest (and row `row` of its table when it has "for_each").
// Throws std::runtime_error with the manifest's name when the entry or the row does not exist or is malformed.
PictureJob LoadJob(const std::filesystem::path& manifest, std::size_t index, std::optional<std::size_t> row);

}  // namespace art
