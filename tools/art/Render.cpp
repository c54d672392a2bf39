/*
 * Renders SVG text to a PNG of an exact pixel size. The steps are parsing, comparing the viewBox
 * with the wanted proportions, drawing on a cairo surface, and writing a temporary file that is
 * renamed onto the target. Any failure throws std::runtime_error, and the smart pointers release
 * the library objects on the way out.
 */
#include "Render.h"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <system_error>

namespace art {

namespace {

struct GObjectUnref {
    void operator()(RsvgHandle* h) const { g_object_unref(h); }
};
struct SurfaceDestroy {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct ContextDestroy {
    void operator()(cairo_t* c) const { cairo_destroy(c); }
};

// Takes ownership of the error: the message is copied before the error is freed. Null gives a
// general text.
std::string TakeMessage(GError* error) {
    std::string text = error && error->message ? error->message : "unknown error";
    if (error) g_error_free(error);
    return text;
}

}  // namespace

void RenderSvgToPng(std::string_view svg, int width, int height, const std::filesystem::path& out,
                    std::string_view source) {
    const std::string where(source);
    // GLib expects this to be null before each call. It can be used again for rendering because a
    // parse failure has already thrown.
    GError* error = nullptr;
    std::unique_ptr<RsvgHandle, GObjectUnref> handle(
        rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), &error));
    if (!handle) throw std::runtime_error(where + ": " + TakeMessage(error));

    gboolean hasWidth = FALSE, hasHeight = FALSE, hasViewBox = FALSE;
    RsvgLength svgWidth{}, svgHeight{};
    RsvgRectangle viewBox{};
    // Only the viewBox is used below; the width and height are fetched because the call reports
    // them together.
    rsvg_handle_get_intrinsic_dimensions(handle.get(), &hasWidth, &svgWidth, &hasHeight, &svgHeight, &hasViewBox,
                                         &viewBox);
    // Also protects the division below from a zero height.
    if (!hasViewBox || viewBox.width <= 0 || viewBox.height <= 0) {
        throw std::runtime_error(where + ": the SVG needs a viewBox");
    }
    const double wanted = static_cast<double>(width) / height;
    const double drawn = viewBox.width / viewBox.height;
    // Allows 1% relative difference: for 200x100 the wanted ratio is 2.0, so 1.985 passes and 1.97
    // is refused rather than drawn with empty margins.
    if (std::abs(wanted - drawn) > 0.01 * wanted) {
        throw std::runtime_error(where + ": viewBox " + std::to_string(viewBox.width) + "x" +
                                 std::to_string(viewBox.height) + " does not match the size " +
                                 std::to_string(width) + "x" + std::to_string(height));
    }

    std::unique_ptr<cairo_surface_t, SurfaceDestroy> surface(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
    // cairo returns an error surface instead of null, so the status has to be checked and not the
    // pointer.
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
        throw std::runtime_error(where + ": cannot make a " + std::to_string(width) + "x" + std::to_string(height) +
                                 " surface");
    }
    {
        // The inner block ends the context before the surface is flushed and written.
        std::unique_ptr<cairo_t, ContextDestroy> cr(cairo_create(surface.get()));
        // Covers the whole surface, so the drawing is scaled from viewBox units to the requested
        // pixels.
        const RsvgRectangle viewport{0, 0, static_cast<double>(width), static_cast<double>(height)};
        if (!rsvg_handle_render_document(handle.get(), cr.get(), &viewport, &error)) {
            throw std::runtime_error(where + ": " + TakeMessage(error));
        }
        // A cairo context keeps its first error, so one check after drawing covers all the drawing
        // calls.
        if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS) {
            throw std::runtime_error(where + ": " + cairo_status_to_string(cairo_status(cr.get())));
        }
    }
    cairo_surface_flush(surface.get());

    std::error_code ec;
    std::filesystem::create_directories(out.parent_path(), ec);
    if (ec) throw std::runtime_error("cannot create " + out.parent_path().string() + ": " + ec.message());
    // Lies beside the target, so the rename stays within one directory and a failed write leaves
    // an existing picture untouched.
    const std::filesystem::path temporary = out.string() + ".tmp";
    const cairo_status_t written = cairo_surface_write_to_png(surface.get(), temporary.c_str());
    if (written != CAIRO_STATUS_SUCCESS) {
        // Clears away a partial file; the result of the removal is ignored because the write error
        // is the one to report.
        std::filesystem::remove(temporary, ec);
        throw std::runtime_error("cannot write " + out.string() + ": " + cairo_status_to_string(written));
    }
    std::filesystem::rename(temporary, out, ec);
    if (ec) throw std::runtime_error("cannot rename onto " + out.string() + ": " + ec.message());
}

}  // namespace art
