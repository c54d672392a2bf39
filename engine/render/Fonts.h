#pragma once
// Fonts found by fontconfig and opened with SDL_ttf, cached for the process. Each face of a file (and style) is
// opened once and set to the size asked for on use: an open face of a CJK font costs a few hundred KB, and best
// fit asks for many sizes. A font name is a fontconfig
// pattern ("DejaVu Sans", "sans-serif:bold") or a path to a .ttf/.otf/.ttc file; "" is the default sans face.
// Every face comes with the CJK fallback (fontconfig ":lang=zh-cn", face 0 of its collection), used for the
// characters the face lacks. Main thread only.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

typedef struct _TTF_Font TTF_Font;

namespace engine {

struct FontFile {
    std::filesystem::path path;
    int index = 0;  // face within a collection (.ttc)
};

// One opened face at one pixel size, with what it covers. Faces of one file and style at different sizes share
// one SDL_ttf font: take it through Sized() for anything that depends on the size.
struct FontFace {
    TTF_Font* font = nullptr;
    const void* charset = nullptr;  // fontconfig coverage when the face came from fontconfig (FcCharSet*)
    int size = 0;
    int ascent = 0;
    int descent = 0;  // negative below the baseline
    int* fontSize = nullptr;  // the size the shared font is set to now
    // True when the face has a glyph for `codepoint`.
    bool Covers(std::uint32_t codepoint) const;
    // The shared font, set to this face's size.
    TTF_Font* Sized() const;
};

// The face for a text and its fallback; either may be missing (a log line said so once).
struct FontPair {
    const FontFace* primary = nullptr;
    const FontFace* fallback = nullptr;
    // The face to draw `codepoint` with: the primary when it covers it, else the fallback when that does, else
    // the primary (which shows its missing-glyph box); nullptr with no face at all.
    const FontFace* FaceFor(std::uint32_t codepoint) const;
};

class Fonts {
public:
    // Faces for `name` at `pixelSize` (clamped to 1..512), bold/italic as SDL_ttf style bits.
    static FontPair Get(std::string_view name, int pixelSize, int ttfStyle = 0);
    // Where fontconfig finds a name (or the file itself for a path); none when nothing matches.
    static std::optional<FontFile> Find(std::string_view name);
    // The CJK face: fontconfig's best match for ":lang=zh-cn" that really has Chinese glyphs.
    static std::optional<FontFile> FindChineseFallback();
};

}  // namespace engine
