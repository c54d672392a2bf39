// vantle_art: renders one picture of the art manifest to a PNG.
//
//   vantle_art --manifest assets/art/manifest.json --picture 3 [--row 0] --out res/Textures/brick_1.png
//              [--svg-out expanded.svg]
//
// The build runs it once per picture (assets/CMakeLists.txt); --svg-out keeps the filled-in template for
// looking at a picture's source by hand.

#include "Manifest.h"
#include "Render.h"
#include "Template.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>

namespace {

// Accepts the text only if stoul consumed all of it: "3x" stops after one character of two and is
// refused. Text that stoul rejects or finds out of range leaves used at 0, which cannot match a
// non-empty length; the separate empty test covers the one case where 0 would match.
std::size_t Index(const std::string& text, const char* option) {
    std::size_t used = 0;
    unsigned long value = 0;
    try {
        value = std::stoul(text, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    if (used != text.size() || text.empty()) throw std::runtime_error(std::string(option) + " wants a number");
    return value;
}

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot open " + path.string());
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Returns 2, so a wrong command line can be told from a failed render, which returns EXIT_FAILURE.
int Usage() {
    std::fputs("usage: vantle_art --manifest FILE --picture N [--row N] --out FILE.png [--svg-out FILE.svg]\n",
               stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::filesystem::path manifest, out, svgOut;
    std::optional<std::size_t> picture, row;
    try {
        for (int i = 1; i < argc; ++i) {
            const std::string arg = argv[i];
            // Each option takes a value, so a last argument standing alone is a usage error.
            if (i + 1 >= argc) return Usage();
            const std::string value = argv[++i];
            if (arg == "--manifest") manifest = value;
            else if (arg == "--picture") picture = Index(value, "--picture");
            else if (arg == "--row") row = Index(value, "--row");
            else if (arg == "--out") out = value;
            else if (arg == "--svg-out") svgOut = value;
            else return Usage();
        }
        // The row may stay unset; LoadJob receives the empty optional, which differs from row 0.
        if (manifest.empty() || out.empty() || !picture) return Usage();

        const art::PictureJob job = art::LoadJob(manifest, *picture, row);
        const std::string source = job.svg.filename().string() + " (" + job.name + ")";
        const std::string svg = art::Expand(ReadFile(job.svg), job.vars, source);
        // Written before rendering, so the expanded text is there to inspect even when
        // RenderSvgToPng throws.
        if (!svgOut.empty()) {
            std::ofstream(svgOut, std::ios::binary) << svg;
        }
        art::RenderSvgToPng(svg, job.width, job.height, out, source);
        return EXIT_SUCCESS;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vantle_art: %s\n", e.what());
        return EXIT_FAILURE;
    }
}
