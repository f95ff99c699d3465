/*
 * Holds an image as padded rows and serialises it as a header followed by pixels. AllocatePixels
 * is the base of the rest: it sets size, depth and buffer together, and RefreshHeader derives
 * stride and header from them. CopyFromBuffer fills the rows, SwapRedAndBlue may then reorder the
 * channels in place, and ToGlobalDib emits the block. The last two refuse an image that IsUsable
 * rejects.
 */
#include "display/CTexture.h"

#include <cstring>
#include <limits>
#include <new>
#include <utility>

namespace {

constexpr int file_name_size = 260;

// Bytes per row, padded to a multiple of 4 as the bitmap format requires.
// 64-bit so that the caller can reject sizes that do not fit the header.
std::int64_t padded_stride(int width, int bitsPerPixel) {
    std::int64_t const packed = static_cast<std::int64_t>(width) * bitsPerPixel / 8;
    // Rounds up to the next multiple of 4: 5 pixels of 24 bits pack into 15 bytes and take 16.
    return (packed + 3) / 4 * 4;
}

// Returns the position after the last byte written, so calls chain. The value 24 in 2 bytes
// becomes 24, 0.
unsigned char* put_little_endian(unsigned char* out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) *out++ = static_cast<unsigned char>(value >> (8 * i));
    return out;
}

// The field widths add up to 40 bytes, so `out` needs bitmap_info_header_size bytes of room.
void write_header(BitmapInfoHeader const& h, unsigned char* out) {
    out = put_little_endian(out, h.biSize, 4);
    out = put_little_endian(out, static_cast<std::uint32_t>(h.biWidth), 4);
    out = put_little_endian(out, static_cast<std::uint32_t>(h.biHeight), 4);
    out = put_little_endian(out, h.biPlanes, 2);
    out = put_little_endian(out, h.biBitCount, 2);
    out = put_little_endian(out, h.biCompression, 4);
    out = put_little_endian(out, h.biSizeImage, 4);
    out = put_little_endian(out, static_cast<std::uint32_t>(h.biXPelsPerMeter), 4);
    out = put_little_endian(out, static_cast<std::uint32_t>(h.biYPelsPerMeter), 4);
    out = put_little_endian(out, h.biClrUsed, 4);
    put_little_endian(out, h.biClrImportant, 4);
}

}  // namespace

CTexture::CTexture() : m_fileName(new char[file_name_size]()) {}

CTexture::~CTexture() = default;

bool CTexture::IsUsable() const {
    return (m_bitsPerPixel == 24 || m_bitsPerPixel == 32) && m_pixels && m_width != 0 && m_height != 0;
}

bool CTexture::AllocatePixels(int width, int height, int bitsPerPixel) {
    // The old image goes first, so each failure below leaves an empty one with a matching header.
    m_pixels.reset();
    m_width = m_height = m_bitsPerPixel = 0;
    m_stride = 0;
    RefreshHeader();

    if (width <= 0 || height <= 0 || (bitsPerPixel != 24 && bitsPerPixel != 32)) return false;
    auto const stride = static_cast<std::uint64_t>(padded_stride(width, bitsPerPixel));
    // Dividing the limit avoids overflow in stride × height. The stride is at least 4 here, since
    // width is positive. The int bound keeps RefreshHeader's narrowing lossless.
    if (stride > static_cast<std::uint64_t>(std::numeric_limits<int>::max()) ||
        static_cast<std::uint64_t>(height) > max_bitmap_pixel_bytes / stride)
        return false;
    std::uint64_t const size = stride * static_cast<std::uint64_t>(height);
    // Zeroed, so the bytes that pad each row are 0 in the bitmap.
    unsigned char* pixels = new (std::nothrow) unsigned char[static_cast<std::size_t>(size)]();
    if (!pixels) return false;

    m_pixels.reset(pixels);
    m_width = width;
    m_height = height;
    m_bitsPerPixel = bitsPerPixel;
    RefreshHeader();
    return true;
}

void CTexture::RefreshHeader() {
    m_stride = static_cast<int>(padded_stride(m_width, m_bitsPerPixel));
    m_header = BitmapInfoHeader{};
    m_header.biSize = bitmap_info_header_size;
    m_header.biWidth = m_width;
    m_header.biHeight = m_height;
    m_header.biPlanes = 1;
    m_header.biBitCount = static_cast<std::uint16_t>(m_bitsPerPixel);
    m_header.biCompression = BI_RGB;
    m_header.biSizeImage = static_cast<std::uint32_t>(m_stride) * static_cast<std::uint32_t>(m_height);
}

// A null source leaves the present image untouched, while a failed allocation empties it. The
// source must not lie in m_pixels, which is freed before the copy.
bool CTexture::CopyFromBuffer(unsigned char const* source, int width, int height, int bitsPerPixel) {
    if (!source || !AllocatePixels(width, height, bitsPerPixel)) return false;
    std::size_t const packedRow = static_cast<std::size_t>(width) * bitsPerPixel / 8;
    for (int row = 0; row < height; ++row)
        std::memcpy(m_pixels.get() + static_cast<std::size_t>(row) * m_stride, source + row * packedRow, packedRow);
    return true;
}

bool CTexture::SwapRedAndBlue() {
    if (!IsUsable()) return false;
    int const step = m_bitsPerPixel / 8;
    for (int row = 0; row < m_height; ++row) {
        // Each row starts from the stride, which skips the padding; a fourth byte per pixel stays
        // as it is.
        unsigned char* pixel = m_pixels.get() + static_cast<std::size_t>(row) * m_stride;
        for (int x = 0; x < m_width; ++x, pixel += step) std::swap(pixel[0], pixel[2]);
    }
    return true;
}

std::vector<unsigned char> CTexture::ToGlobalDib() const {
    if (!IsUsable()) return {};
    std::size_t const pixelBytes = static_cast<std::size_t>(m_stride) * m_height;
    std::vector<unsigned char> block;
    try {
        block.resize(bitmap_info_header_size + pixelBytes);
    } catch (std::bad_alloc const&) {
        return {};
    }
    // Writes m_header as it stands, so it must match the current size and depth.
    write_header(m_header, block.data());
    std::memcpy(block.data() + bitmap_info_header_size, m_pixels.get(), pixelBytes);
    return block;
}
