#pragma once

#include <cstdint>
#include <memory>
#include <vector>

// The 40-byte header of a device-independent bitmap, field for field. It is
// written out explicitly in little-endian order (see CTexture::ToGlobalDib),
// so its in-memory layout never leaks into the bitmap.
struct BitmapInfoHeader {
    std::uint32_t biSize = 0;
    std::int32_t biWidth = 0;
    std::int32_t biHeight = 0;  // positive: rows are stored bottom-up
    std::uint16_t biPlanes = 0;
    std::uint16_t biBitCount = 0;
    std::uint32_t biCompression = 0;
    std::uint32_t biSizeImage = 0;
    std::int32_t biXPelsPerMeter = 0;
    std::int32_t biYPelsPerMeter = 0;
    std::uint32_t biClrUsed = 0;
    std::uint32_t biClrImportant = 0;
};

inline constexpr std::uint32_t BI_RGB = 0;
inline constexpr int bitmap_info_header_size = 40;
inline constexpr int bitmap_file_header_size = 14;

// The largest pixel block a bitmap can carry: a BMP file states its whole
// size, both headers included, in 32 bits.
inline constexpr std::uint64_t max_bitmap_pixel_bytes =
    0xFFFFFFFFull - bitmap_file_header_size - bitmap_info_header_size;

// An image in memory: rows bottom first, each padded to a multiple of 4
// bytes. Used by Copy to turn the pixels read back from OpenGL into a packed
// device-independent bitmap.
class CTexture {
public:
    CTexture();
    virtual ~CTexture();
    CTexture(CTexture const&) = delete;
    CTexture& operator=(CTexture const&) = delete;

    // Replaces the pixels with width × height zeroed pixels of 24 or 32 bits.
    // On failure (bad size or depth, no memory) the image is left empty.
    bool AllocatePixels(int width, int height, int bitsPerPixel);
    // Brings m_header and m_stride in step with the size and depth.
    void RefreshHeader();
    // Copies a tightly packed source (rows of width × bits / 8 bytes, bottom
    // row first) into freshly allocated padded rows, row i to row i.
    bool CopyFromBuffer(unsigned char const* source, int width, int height, int bitsPerPixel);
    // Exchanges the first and third byte of every pixel (RGB <-> BGR).
    bool SwapRedAndBlue();
    // The packed bitmap: the 40-byte header, then m_stride × m_height pixel
    // bytes. Empty when the image is not usable or the block cannot be had.
    std::vector<unsigned char> ToGlobalDib() const;

    bool IsUsable() const;

    std::unique_ptr<unsigned char[]> m_pixels;
    int m_width = 0;
    int m_height = 0;
    int m_bitsPerPixel = 0;
    std::unique_ptr<char[]> m_fileName;  // 260 bytes, the empty string
    BitmapInfoHeader m_header;
    int m_stride = 0;
};
