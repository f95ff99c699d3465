/*
 * Checks how a texture stores a pixel block and exports it as a bitmap in memory: a 40-byte header
 * followed by padded rows. Parameterized cases allocate an image, export it and read the header
 * back byte by byte, so the layout is tested apart from any struct. The copy tests fill a texture
 * from a plain buffer, swap red and blue in place, then compare bytes. The refusal tests require a
 * failed copy to leave the same empty state that a new texture has.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "display/CTexture.h"

namespace {

// Assembles a little-endian value, lowest byte first: BC 7C 03 00 reads as 0x00037CBC = 228540.
// The top byte is cast before its shift because it would otherwise be promoted to signed int,
// where 128 or more shifted by 24 does not fit. Nothing checks the range, so the caller must
// ensure that at + 3 is inside the vector.
std::uint32_t ReadU32(std::vector<unsigned char> const& b, std::size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

std::uint16_t ReadU16(std::vector<unsigned char> const& b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}

TEST(Texture, StartsEmptyWithAnEmptyName) {
    CTexture texture;
    EXPECT_EQ(texture.m_pixels, nullptr);
    EXPECT_EQ(texture.m_width, 0);
    EXPECT_EQ(texture.m_height, 0);
    EXPECT_EQ(texture.m_bitsPerPixel, 0);
    EXPECT_EQ(texture.m_stride, 0);
    ASSERT_NE(texture.m_fileName, nullptr);
    EXPECT_STREQ(texture.m_fileName.get(), "");
    EXPECT_EQ(texture.m_header.biSize, 0u);
    EXPECT_EQ(texture.m_header.biSizeImage, 0u);
    EXPECT_FALSE(texture.SwapRedAndBlue());
    EXPECT_TRUE(texture.ToGlobalDib().empty());
}

// Expected layout of one image size. The stride is the row length in bytes after padding, and
// sizeImage is stride x height: five 24-bit pixels take 15 bytes, padded to 16, and three such
// rows give 48.
struct LayoutCase {
    std::string name;
    int width, height, bits;
    int stride;
    std::uint32_t sizeImage;
};

std::ostream& operator<<(std::ostream& os, LayoutCase const& c) { return os << c.name; }

class TextureLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(TextureLayout, PadsRowsToFourBytesAndDescribesThemInTheHeader) {
    LayoutCase const& c = GetParam();
    CTexture texture;
    ASSERT_TRUE(texture.AllocatePixels(c.width, c.height, c.bits));
    EXPECT_EQ(texture.m_stride, c.stride);

    std::vector<unsigned char> const dib = texture.ToGlobalDib();
    // Fatal on mismatch, because the header reads below index the vector unchecked.
    ASSERT_EQ(dib.size(), 40u + c.sizeImage);
    EXPECT_EQ(ReadU32(dib, 0), 40u);                                   // biSize
    EXPECT_EQ(ReadU32(dib, 4), static_cast<std::uint32_t>(c.width));   // biWidth
    EXPECT_EQ(ReadU32(dib, 8), static_cast<std::uint32_t>(c.height));  // biHeight, bottom-up
    EXPECT_EQ(ReadU16(dib, 12), 1);                                    // biPlanes
    EXPECT_EQ(ReadU16(dib, 14), c.bits);                               // biBitCount
    EXPECT_EQ(ReadU32(dib, 16), 0u);                                   // biCompression BI_RGB
    EXPECT_EQ(ReadU32(dib, 20), c.sizeImage);                          // biSizeImage
    for (std::size_t at = 24; at < 40; at += 4)                        // resolution, palette
        EXPECT_EQ(ReadU32(dib, at), 0u) << "header offset " << at;
}

INSTANTIATE_TEST_SUITE_P(Display, TextureLayout,
                         ::testing::Values(
                             // 4 x 3 = 12 bytes, already a multiple of 4.
                             LayoutCase{"FourPixelsWide", 4, 2, 24, 12, 24},
                             // The 390 x 195 copy of a 600 x 400 view: 1170 -> 1172 bytes a row,
                             // 1172 x 195 = 228540.
                             LayoutCase{"ViewOfWideDomain", 390, 195, 24, 1172, 228540},
                             LayoutCase{"OnePixelPadsToFour", 1, 1, 24, 4, 4},
                             LayoutCase{"FivePixelsPadTo16", 5, 3, 24, 16, 48},
                             LayoutCase{"ThirtyTwoBitsNeedNoPad", 3, 2, 32, 12, 24}),
                         [](auto const& info) { return info.param.name; });

// A 2 x 2 picture, rows bottom first, pixels (R, G, B).
TEST(Texture, CopiesRowsInOrderAsBlueGreenRedWithZeroPadding) {
    // The source rows are packed, 6 bytes each, while the stored rows take 8, so the copy has to
    // advance the two sides by different amounts.
    unsigned char const rgb[] = {
        1, 2, 3, 4,  5,  6,   // bottom row
        7, 8, 9, 10, 11, 12,  // top row
    };
    CTexture texture;
    ASSERT_TRUE(texture.CopyFromBuffer(rgb, 2, 2, 24));
    ASSERT_TRUE(texture.SwapRedAndBlue());
    std::vector<unsigned char> const dib = texture.ToGlobalDib();
    // Rows of 2 x 3 = 6 bytes padded to 8; the bottom row comes first.
    std::vector<unsigned char> const pixels(dib.begin() + 40, dib.end());
    std::vector<unsigned char> const expected = {
        3, 2, 1, 6, 5, 4, 0, 0, 9, 8, 7, 12, 11, 10, 0, 0,
    };
    EXPECT_EQ(pixels, expected);
}

// The fourth byte of each pixel must stay in place. Two 32-bit pixels fill 8 bytes without
// padding, so the comparison covers the whole image.
TEST(Texture, SwapsTheFirstAndThirdByteOfFourBytePixels) {
    unsigned char const rgba[] = {1, 2, 3, 4, 5, 6, 7, 8};
    CTexture texture;
    ASSERT_TRUE(texture.CopyFromBuffer(rgba, 2, 1, 32));
    ASSERT_TRUE(texture.SwapRedAndBlue());
    unsigned char const expected[] = {3, 2, 1, 4, 7, 6, 5, 8};
    EXPECT_EQ(std::memcmp(texture.m_pixels.get(), expected, sizeof expected), 0);
}

struct RefusalCase {
    std::string name;
    int width, height, bits;
};

std::ostream& operator<<(std::ostream& os, RefusalCase const& c) { return os << c.name; }

class TextureRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(TextureRefusal, LeavesTheImageEmpty) {
    RefusalCase const& c = GetParam();
    // Four bytes are fewer than a 2 x 2 image of 16 bits needs (8), so the refusal has to come
    // before the source is read.
    unsigned char const source[4] = {};
    CTexture texture;
    // Without an earlier image, the checks below would pass even if a refused copy left old pixels
    // and sizes behind.
    ASSERT_TRUE(texture.AllocatePixels(2, 2, 24));  // something to lose
    EXPECT_FALSE(texture.CopyFromBuffer(source, c.width, c.height, c.bits));
    EXPECT_EQ(texture.m_pixels, nullptr);
    EXPECT_EQ(texture.m_width, 0);
    EXPECT_EQ(texture.m_height, 0);
    EXPECT_EQ(texture.m_bitsPerPixel, 0);
    EXPECT_EQ(texture.m_stride, 0);
    EXPECT_EQ(texture.m_header.biSizeImage, 0u);
    EXPECT_FALSE(texture.SwapRedAndBlue());
    EXPECT_TRUE(texture.ToGlobalDib().empty());
}

// 46341 is also the smallest side whose square, 2147488281, exceeds the largest 32-bit signed int,
// so a pixel count computed in int would overflow before the size could be compared.
INSTANTIATE_TEST_SUITE_P(Display, TextureRefusal,
                         ::testing::Values(RefusalCase{"ZeroWidth", 0, 2, 24}, RefusalCase{"NegativeHeight", 2, -1, 24},
                                           RefusalCase{"SixteenBits", 2, 2, 16},
                                           // 46341^2 x 3 bytes is about 6.4 GB: more than the
                                           // 32-bit sizes of a bitmap file can state.
                                           RefusalCase{"LargerThanABitmapCanHold", 46341, 46341, 24}),
                         [](auto const& info) { return info.param.name; });

// The size and depth are valid here, so the null pointer alone causes the refusal.
TEST(Texture, RefusesAMissingSource) {
    CTexture texture;
    EXPECT_FALSE(texture.CopyFromBuffer(nullptr, 2, 2, 24));
    EXPECT_EQ(texture.m_pixels, nullptr);
}

}  // namespace
