#pragma once
// Turns SVG text into a PNG file with librsvg on a cairo image surface.

#include <filesystem>
#include <string_view>

namespace art {

// Renders `svg` to a width × height RGBA PNG at `out` (written to a temporary name, then renamed, so a failed
// run never leaves a half-written picture that looks up to date). The SVG's own aspect ratio must match the
// requested size, so a picture is never letterboxed by accident. Throws std::runtime_error naming `source`.
void RenderSvgToPng(std::string_view svg, int width, int height, const std::filesystem::path& out,
                    std::string_view source);

}  // namespace art
