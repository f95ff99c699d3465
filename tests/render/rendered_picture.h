#pragma once

#include <cairo.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "render/figure.h"
#include "support/temp_dir.h"

namespace corvane::testing {

// Straight RGBA pixels read back from a PNG file by cairo's own reader.
struct Picture {
    int width = 0, height = 0;
    std::vector<render::Colour> pixels;  // row by row from the top
    // Empty on success. After a failure the size stays 0 and there are no pixels.
    std::string error;

    render::Colour at(int x, int y) const {
        // A position outside the picture gives an odd filler colour, so a misplaced probe fails
        // its comparison instead of reading past the vector.
        if (x < 0 || y < 0 || x >= width || y >= height) return {1, 2, 3, 4};
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
    }
};

inline Picture read_png(std::string const& path) {
    Picture picture;
    cairo_surface_t* surface = cairo_image_surface_create_from_png(path.c_str());
    // Cairo reports a failed read through the status of the surface it returns, not through a null
    // pointer, and that surface still has to be destroyed.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        picture.error = "cannot read " + path + ": " + cairo_status_to_string(cairo_surface_status(surface));
        cairo_surface_destroy(surface);
        return picture;
    }
    cairo_format_t const format = cairo_image_surface_get_format(surface);
    picture.width = cairo_image_surface_get_width(surface);
    picture.height = cairo_image_surface_get_height(surface);
    int const stride = cairo_image_surface_get_stride(surface);
    unsigned char const* data = cairo_image_surface_get_data(surface);
    for (int y = 0; y < picture.height; ++y) {
        // Rows are stride bytes apart, which may be more than width * 4, so each row's start is
        // computed in bytes.
        auto const* row = reinterpret_cast<std::uint32_t const*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < picture.width; ++x) {
            std::uint32_t const p = row[x];
            // Without an alpha channel the top byte carries no meaning, so the pixel counts as
            // opaque.
            unsigned const a = format == CAIRO_FORMAT_ARGB32 ? p >> 24 : 255u;
            // Cairo keeps alpha premultiplied; undo it.
            auto channel = [&](unsigned shift) {
                unsigned const v = (p >> shift) & 255u;
                // Adding a / 2 rounds to nearest: a stored 64 under alpha 128 gives (16320 + 64) /
                // 128 = 128. Alpha 0 would divide by zero and yields 0.
                return static_cast<std::uint8_t>(a == 0 ? 0 : (v * 255 + a / 2) / a);
            };
            picture.pixels.push_back({channel(16), channel(8), channel(0), static_cast<std::uint8_t>(a)});
        }
    }
    // Must come after the loop, since data points into the surface.
    cairo_surface_destroy(surface);
    return picture;
}

// How a backend's file becomes pixels: PNG as it is, PDF through poppler's
// pdftoppm, EPS through ghostscript, SVG through xmllint (well-formed) and
// librsvg's rsvg-convert, each at the figure's own pixel size.
inline Picture rendered(render::FigureFormat format, render::Figure const& figure, TempDir const& dir) {
    std::string const in = dir.file(format == render::FigureFormat::svg   ? "figure.svg"
                                    : format == render::FigureFormat::pdf ? "figure.pdf"
                                    : format == render::FigureFormat::eps ? "figure.eps"
                                                                          : "figure.png");
    write_file(in, render::figure_bytes(format, figure));
    std::string const out = dir.file("rendered.png");
    std::string const err = dir.file("tool.err");
    std::string const w = std::to_string(figure.pixel_width()), h = std::to_string(figure.pixel_height());
    std::string command;
    if (format == render::FigureFormat::pdf)
        command = "pdftoppm -png -singlefile -scale-to-x " + w + " -scale-to-y " + h + " '" + in + "' '" +
                  dir.file("rendered") + "'";
    if (format == render::FigureFormat::eps) {
        // The page is the figure's canvas, one point per figure unit, at the
        // resolution that gives the PNG's pixels; not antialiased, since
        // ghostscript's antialiased thin strokes fall a part of a pixel off
        // the other renderers'.
        DomainRectangle const& canvas = figure.canvas();
        double const points_x = (canvas.max_corner.x - canvas.min_corner.x) / figure.unit();
        double const points_y = (canvas.max_corner.y - canvas.min_corner.y) / figure.unit();
        command = "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=png16m -g" + w + "x" + h + " -r" +
                  std::to_string(72.0 * figure.pixel_width() / points_x) + "x" +
                  std::to_string(72.0 * figure.pixel_height() / points_y) + " -sOutputFile='" + out + "' '" + in + "'";
    }
    if (format == render::FigureFormat::svg)
        command =
            "xmllint --noout '" + in + "' && rsvg-convert -w " + w + " -h " + h + " -o '" + out + "' '" + in + "'";
    if (!command.empty() && std::system((command + " 2>'" + err + "'").c_str()) != 0) {
        Picture failed;
        failed.error = command + ": " + read_file(err);
        return failed;
    }
    return read_png(format == render::FigureFormat::png ? in : out);
}

// The pixel that shows a point of the picture.
inline std::pair<int, int> pixel_of(render::Figure const& figure, Point2 p) {
    // y grows upwards in the figure but rows count from the top, so y is measured down from the
    // canvas's upper edge. The casts drop the fraction, giving the pixel that contains the point.
    double const s = figure.pixels_per_unit();
    return {static_cast<int>((p.x - figure.canvas().min_corner.x) * s),
            static_cast<int>((figure.canvas().max_corner.y - p.y) * s)};
}

}  // namespace corvane::testing
