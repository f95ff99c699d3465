/*
 * Encodes a cairo image surface as an 8-bit PNG on a stream through libpng. write_png converts one
 * row at a time from cairo's packed words to RGB or RGBA bytes, and libpng passes the compressed
 * data to the stream callbacks. A failed write raises a libpng error, which jumps back into
 * write_png, where the structures are freed and false is returned.
 */
#include "render/png_encoder.h"

#include <png.h>

#include <cstdint>
#include <vector>

namespace corvane::render::detail {

namespace {

void write_bytes(png_structp png, png_bytep data, png_size_t length) {
    auto& stream = *static_cast<std::ostream*>(png_get_io_ptr(png));
    // png_error does not return: it jumps to the setjmp point in write_png, so encoding stops at
    // the first failed write.
    if (!stream.write(reinterpret_cast<char const*>(data), static_cast<std::streamsize>(length)))
        png_error(png, "write failed");
}

void flush_stream(png_structp png) { static_cast<std::ostream*>(png_get_io_ptr(png))->flush(); }

// Measured on the million-point picture: the "sub" filter alone compresses
// about as well as libpng's choice among all five per row at a fraction of
// its time, and level 3 gives files a tenth smaller than level 1 for little
// more time.
constexpr int row_filter = PNG_FILTER_SUB;
constexpr int compression_level = 3;

}  // namespace

bool write_png(cairo_surface_t* surface, std::ostream& stream) {
    cairo_surface_flush(surface);
    int const width = cairo_image_surface_get_width(surface);
    int const height = cairo_image_surface_get_height(surface);
    int const stride = cairo_image_surface_get_stride(surface);
    // A surface without alpha is read as 32-bit words whose top byte is ignored, which is the
    // RGB24 layout.
    bool const alpha = cairo_image_surface_get_format(surface) == CAIRO_FORMAT_ARGB32;
    unsigned char const* data = cairo_image_surface_get_data(surface);

    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    // Created before setjmp, so that a jump back from libpng skips no construction and the buffer
    // is still released on return.
    std::vector<png_byte> row(static_cast<std::size_t>(width) * (alpha ? 4 : 3));
    // setjmp returns zero when first called and non-zero when libpng reports an error later, so
    // this branch serves both a failed allocation and any error in the calls below.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &stream, write_bytes, flush_stream);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, row_filter);
    png_set_compression_level(png, compression_level);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        auto const* pixels = reinterpret_cast<std::uint32_t const*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        png_byte* out = row.data();
        for (int x = 0; x < width; ++x) {
            std::uint32_t const p = pixels[x];
            unsigned const a = alpha ? p >> 24 : 255u;
            unsigned r = (p >> 16) & 255u, g = (p >> 8) & 255u, b = p & 255u;
            // Cairo keeps colour premultiplied by alpha; PNG wants it straight.
            if (a != 255u && a != 0u) {
                // Divides by alpha, rounding to nearest: a stored 64 at alpha 128 becomes (64 *
                // 255 + 64) / 128 = 128. Alpha 0 is excluded above because it would divide by
                // zero, and alpha 255 needs no change.
                r = (r * 255u + a / 2) / a;
                g = (g * 255u + a / 2) / a;
                b = (b * 255u + a / 2) / a;
            }
            *out++ = static_cast<png_byte>(r);
            *out++ = static_cast<png_byte>(g);
            *out++ = static_cast<png_byte>(b);
            if (alpha) *out++ = static_cast<png_byte>(a);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Catches a stream that has gone bad without libpng having raised an error, such as in a
    // flush.
    return static_cast<bool>(stream);
}

}  // namespace corvane::render::detail
