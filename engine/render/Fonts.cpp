/*
 * Turns a font name, size and style into a pair of faces, using caches that last for the process.
 * Get looks up the files for the name and for the Chinese fallback, then opens each one or takes
 * the face already made. Searches and openings that fail are cached as well, so each is tried and
 * logged once. The faces handed out belong to the library object here, and callers must not free
 * them.
 */
#include "engine/render/Fonts.h"

#include "engine/core/Log.h"

#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <tuple>

namespace engine {
namespace {

constexpr std::uint32_t kChineseProbe = 0x4E2D;  // 中: a face that lacks it is no CJK face

// Style is part of the key because it is set on the SDL_ttf font itself. Size is not, since one
// font is resized on use.
struct FontKey {
    std::string path;
    int index;
    int style;
    friend bool operator<(const FontKey& a, const FontKey& b) {
        return std::tie(a.path, a.index, a.style) < std::tie(b.path, b.index, b.style);
    }
};

// One SDL_ttf font of a file's face and style, with its faces by size.
struct OpenFont {
    TTF_Font* font = nullptr;
    // FontFace::fontSize points at this field, so the OpenFont must stay at one address; the map
    // holds it by pointer for that.
    int size = 0;  // what the font is set to now
    // A reference of its own, released by the destructor, apart from the one in Library::charsets.
    FcCharSet* charset = nullptr;
    std::map<int, std::unique_ptr<FontFace>> sizes;
    ~OpenFont() {
        if (font) TTF_CloseFont(font);
        if (charset) FcCharSetDestroy(charset);
    }
};

// Owns all fonts, faces and search results. In its maps a null or empty value means "tried and
// failed", while a missing key means "not tried yet".
struct Library {
    bool ttfReady = false;
    bool fcReady = false;
    std::map<FontKey, std::unique_ptr<OpenFont>> faces;
    std::map<std::string, std::optional<FontFile>, std::less<>> found;
    // The outer optional tells whether the search was made, the inner one whether it found a font.
    std::optional<std::optional<FontFile>> chinese;
    std::map<std::string, FcCharSet*, std::less<>> charsets;  // coverage by font file path
    std::map<std::string, bool, std::less<>> warned;

    Library() {
        // SDL_ttf may already have been started elsewhere; then it is used as it is.
        ttfReady = TTF_WasInit() > 0 || TTF_Init() == 0;
        if (!ttfReady) Log::Error(std::string("cannot start the font renderer: ") + TTF_GetError());
        fcReady = FcInit() == FcTrue;
        if (!fcReady) Log::Error("cannot start fontconfig; only font files can be used");
    }
    ~Library() {
        // The fonts go first: their destructors release coverage sets, which must happen before
        // fontconfig is shut down.
        faces.clear();
        for (auto& [path, set] : charsets)
            if (set) FcCharSetDestroy(set);
        // Fontconfig keeps its configuration and caches until told; nothing else here uses it.
        if (fcReady) FcFini();
        // TTF_Quit is left to process exit: other code may still hold SDL_ttf.
    }
    // The insertion succeeds only for a text not seen before, so the same message is logged once.
    void WarnOnce(const std::string& text) {
        if (warned.emplace(text, true).second) Log::Warning(text);
    }
};

// Built on first use, so neither SDL_ttf nor fontconfig starts before a font is asked for.
Library& Lib() {
    static Library library;
    return library;
}

// Ignores the case of the name: "Title.TTF" passes, as each of its characters is lowered before it
// meets the lower-case suffix. Both are compared from the end backwards, and the length test keeps
// that from running past the start of a short name.
bool LooksLikeFile(std::string_view name) {
    const auto ends = [&](std::string_view suffix) {
        return name.size() >= suffix.size() &&
               std::equal(suffix.rbegin(), suffix.rend(), name.rbegin(),
                          [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
    };
    return ends(".ttf") || ends(".otf") || ends(".ttc");
}

// Fontconfig's best match for a pattern; with `mustCover`, only a face that has that character counts.
std::optional<FontFile> Match(const char* pattern, std::uint32_t mustCover) {
    FcPattern* query = FcNameParse(reinterpret_cast<const FcChar8*>(pattern));
    if (!query) return std::nullopt;
    // Fontconfig expects both substitutions before a match: the first applies the configured
    // rules, the second fills in what the pattern leaves open.
    FcConfigSubstitute(nullptr, query, FcMatchPattern);
    FcDefaultSubstitute(query);
    std::optional<FontFile> result;
    FcResult status = FcResultNoMatch;
    // Here fontconfig answers with the closest font it has, so an unknown family usually gets a
    // substitute and not a failure.
    if (mustCover == 0) {
        if (FcPattern* match = FcFontMatch(nullptr, query, &status)) {
            FcChar8* file = nullptr;
            int index = 0;
            // The string belongs to the match, so it is copied into the result before the match is
            // destroyed.
            if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
                FcPatternGetInteger(match, FC_INDEX, 0, &index);
                result = FontFile{reinterpret_cast<const char*>(file), index};
            }
            FcPatternDestroy(match);
        }
    } else if (FcFontSet* set = FcFontSort(nullptr, query, FcFalse, nullptr, &status)) {
        // Sorted best first: take the first face that really covers the probe.
        for (int i = 0; i < set->nfont && !result; ++i) {
            // Both are borrowed from the set, which is freed only after the result holds its own
            // copy of the path.
            FcCharSet* charset = nullptr;
            FcChar8* file = nullptr;
            if (FcPatternGetCharSet(set->fonts[i], FC_CHARSET, 0, &charset) != FcResultMatch ||
                !FcCharSetHasChar(charset, mustCover) ||
                FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) != FcResultMatch)
                continue;
            int index = 0;
            FcPatternGetInteger(set->fonts[i], FC_INDEX, 0, &index);
            // Collections list every face; the brief for .ttc files is face 0 (the regular one).
            result = FontFile{reinterpret_cast<const char*>(file), index};
        }
        FcFontSetDestroy(set);
    }
    FcPatternDestroy(query);
    return result;
}

// Fontconfig's coverage of a file's face, or null when fontconfig does not know the file.
FcCharSet* CoverageOf(const FontFile& file) {
    Library& lib = Lib();
    // The index keeps the faces of one collection apart: face 2 of fonts.ttc ends in
    // "fonts.ttc#2".
    const std::string key = file.path.string() + "#" + std::to_string(file.index);
    if (auto it = lib.charsets.find(key); it != lib.charsets.end()) return it->second;
    FcCharSet* charset = nullptr;
    if (lib.fcReady) {
        int count = 0;
        if (FcPattern* pattern = FcFreeTypeQuery(reinterpret_cast<const FcChar8*>(file.path.c_str()), file.index,
                                                 nullptr, &count)) {
            FcCharSet* found = nullptr;
            // The set found belongs to the pattern, destroyed on the next line; the copy takes a
            // reference that outlives it. Callers who keep the returned set take another of their
            // own.
            if (FcPatternGetCharSet(pattern, FC_CHARSET, 0, &found) == FcResultMatch) charset = FcCharSetCopy(found);
            FcPatternDestroy(pattern);
        }
    }
    lib.charsets.emplace(key, charset);
    return charset;
}

// Works on two levels: one SDL_ttf font per file, face and style, and below it one FontFace per
// size. Null means the font can't be opened.
const FontFace* Open(const FontFile& file, int size, int style) {
    Library& lib = Lib();
    if (!lib.ttfReady) return nullptr;
    FontKey key{file.path.string(), file.index, style};
    auto it = lib.faces.find(key);
    if (it == lib.faces.end()) {
        auto open = std::make_unique<OpenFont>();
        open->font = TTF_OpenFontIndex(key.path.c_str(), size, file.index);
        if (!open->font) {
            lib.WarnOnce("cannot open the font " + key.path + ": " + TTF_GetError());
            // The null entry makes later calls for this key end at the test below without touching
            // the file again.
            lib.faces.emplace(std::move(key), nullptr);
            return nullptr;
        }
        // Records the size the font was opened with, so the first Sized() call has nothing to
        // change.
        open->size = size;
        TTF_SetFontStyle(open->font, style);
        TTF_SetFontHinting(open->font, TTF_HINTING_LIGHT);
        if (FcCharSet* coverage = CoverageOf(file)) open->charset = FcCharSetCopy(coverage);
        it = lib.faces.emplace(std::move(key), std::move(open)).first;
    }
    OpenFont* open = it->second.get();
    if (!open) return nullptr;
    // Adds an empty slot for a size not seen before, which is filled below.
    std::unique_ptr<FontFace>& face = open->sizes[size];
    if (!face) {
        face = std::make_unique<FontFace>();
        face->font = open->font;
        face->charset = open->charset;
        face->size = size;
        face->fontSize = &open->size;
        // Must come before the metrics are read. If the font stands at 20 and this face is for 40,
        // ascent and descent would otherwise be those of size 20.
        TTF_Font* sized = face->Sized();
        face->ascent = TTF_FontAscent(sized);
        face->descent = TTF_FontDescent(sized);
    }
    return face.get();
}

}  // namespace

// Resizes only when another face used the font last. Two faces of one font used in turn therefore
// resize it on each call, so it pays to finish with one size before the next.
TTF_Font* FontFace::Sized() const {
    if (font && fontSize && *fontSize != size) {
        // Also empties SDL_ttf's own glyph cache of the font, which holds one size.
        if (TTF_SetFontSize(font, size) != 0) Log::Error(std::string("cannot size a font: ") + TTF_GetError());
        *fontSize = size;
    }
    return font;
}

// Coverage doesn't depend on size, so the font is asked without going through Sized(). The charset
// is preferred; SDL_ttf is asked only where there is none.
bool FontFace::Covers(std::uint32_t codepoint) const {
    if (charset) return FcCharSetHasChar(static_cast<const FcCharSet*>(charset), codepoint) == FcTrue;
    return font && TTF_GlyphIsProvided32(font, codepoint) != 0;
}

const FontFace* FontPair::FaceFor(std::uint32_t codepoint) const {
    if (primary && primary->Covers(codepoint)) return primary;
    if (fallback && fallback->Covers(codepoint)) return fallback;
    return primary ? primary : fallback;
}

std::optional<FontFile> Fonts::Find(std::string_view name) {
    Library& lib = Lib();
    if (auto it = lib.found.find(name); it != lib.found.end()) return it->second;
    std::optional<FontFile> result;
    if (LooksLikeFile(name)) {
        // With an error code the file test reports trouble as false and doesn't throw.
        std::error_code error;
        if (std::filesystem::is_regular_file(std::filesystem::path(name), error)) result = FontFile{std::string(name), 0};
        else lib.WarnOnce("font file " + std::string(name) + " not found; using the default face");
    }
    if (!result && lib.fcReady) {
        // The name of a missing file would make no sense as a pattern, so it is replaced:
        // "missing.ttf" and the empty name both search for "sans-serif", while "DejaVu Sans" is
        // passed on.
        const std::string pattern = name.empty() || LooksLikeFile(name) ? "sans-serif" : std::string(name);
        result = Match(pattern.c_str(), 0);
    }
    if (!result) lib.WarnOnce("no font found for '" + std::string(name) + "'");
    lib.found.emplace(std::string(name), result);
    return result;
}

std::optional<FontFile> Fonts::FindChineseFallback() {
    Library& lib = Lib();
    if (lib.chinese) return *lib.chinese;
    std::optional<FontFile> result;
    // ":lang=zh" alone answers a Latin face on some systems; zh-cn finds a real CJK face.
    if (lib.fcReady) result = Match(":lang=zh-cn", kChineseProbe);
    if (result && result->path.extension() == ".ttc") result->index = 0;
    if (!result) Log::Error("no Chinese font found (fontconfig :lang=zh-cn); Chinese texts will show boxes");
    lib.chinese = result;
    return result;
}

FontPair Fonts::Get(std::string_view name, int pixelSize, int ttfStyle) {
    // The clamped size is also the cache key, so requests for 512 and 900 share one face.
    const int size = std::clamp(pixelSize, 1, 512);
    FontPair pair;
    if (const auto file = Find(name)) pair.primary = Open(*file, size, ttfStyle);
    if (const auto file = FindChineseFallback()) pair.fallback = Open(*file, size, ttfStyle);
    // Equal pointers mean that both searches led to the same file, face and style; a second look
    // at the same face would find nothing new.
    if (pair.primary == pair.fallback) pair.fallback = nullptr;
    return pair;
}

}  // namespace engine
