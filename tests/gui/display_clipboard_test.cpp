/*
 * Paints a known picture in an OpenGL widget, copies its viewport to the clipboard and compares
 * what is offered there with the pixels that were painted. The data is checked byte by byte as a
 * BMP, as a QImage inside this process, and as pasted by a separate program. The remaining tests
 * cover copies that must fail and, where text was put on the clipboard first, that it survives.
 * Painting has to come before copying, because the harness computes its viewport while it paints.
 */
#include <gtest/gtest.h>

#include <QClipboard>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "display/clipboard_copy.h"
#include "display_gl_harness.h"
#include "frame/message_box.h"
#include "run_while_serving.h"

namespace {

using corvane::testing::RunWhileServing;

// Reads four bytes, lowest first, the byte order of BMP headers: 54, 0, 0, 0 gives 54. The cast
// through unsigned char keeps a byte such as 0x80 from being sign-extended to 0xFFFFFF80 and
// spoiling the higher bytes. The caller must make sure that at + 3 lies inside the array.
std::uint32_t ReadU32(QByteArray const& b, qsizetype at) {
    auto byte = [&](qsizetype i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + i])); };
    return byte(0) | byte(1) << 8 | byte(2) << 16 | byte(3) << 24;
}

// An asymmetric picture, so that a flipped or shifted copy shows: a red
// block at the bottom left of the unit square, a green one at the top
// right, a black diagonal.
void DrawTestPicture() {
    // Pure red also exposes a swap of the red and blue channels, which black and white alone would
    // not.
    glColor3d(1, 0, 0);
    glRectd(0.0, 0.0, 0.5, 0.3);
    glColor3d(0, 0.5, 0);
    glRectd(0.6, 0.5, 1.0, 1.0);
    glColor3d(0, 0, 0);
    glBegin(GL_LINES);
    glVertex2d(0.0, 1.0);
    glVertex2d(1.0, 0.0);
    glEnd();
}

// The viewport's part of the window as painted, top row first.
QImage Crop(QImage const& window, Viewport const& v) {
    // OpenGL counts rows from the bottom and QImage from the top, so the viewport's top edge
    // becomes the first row. With a window 400 high and a viewport from 107 to 302, the crop
    // starts at row 400 - 302 = 98 and takes 195 rows. Format_RGB32 leaves alpha, which the
    // harness clears to 0, out of later comparisons.
    return window.copy(v.left, window.height() - v.top, v.right - v.left, v.top - v.bottom)
        .convertToFormat(QImage::Format_RGB32);
}

// The domain sizes only shape the viewport, and samples is the multisample count requested for the
// framebuffer, 0 for none.
struct CopyCase {
    std::string name;
    int width, height;
    double domainWidth, domainHeight;
    int samples;
    Viewport viewport;  // as the harness lays it out for the domain
};

std::ostream& operator<<(std::ostream& os, CopyCase const& c) { return os << c.name; }

class CopyToClipboard : public ::testing::TestWithParam<CopyCase> {};

TEST_P(CopyToClipboard, OffersTheViewportAsBmpAndImage) {
    // This returns from the test when it skips, so it must come before a GLHarness is created.
    SKIP_WITHOUT_OPENGL_WIDGETS();
    CopyCase const& c = GetParam();
    GLHarness harness(c.width, c.height, c.domainWidth, c.domainHeight, c.samples);
    QImage const window = harness.Paint(DrawTestPicture);
    // These stop the test on a mismatch because the sizes and pixel indexes below are computed
    // from the case's viewport, while the expected image is cropped with the harness's.
    ASSERT_EQ(harness.viewport.left, c.viewport.left);
    ASSERT_EQ(harness.viewport.right, c.viewport.right);
    ASSERT_EQ(harness.viewport.bottom, c.viewport.bottom);
    ASSERT_EQ(harness.viewport.top, c.viewport.top);
    QImage const expected = Crop(window, harness.viewport);

    ASSERT_TRUE(CopyViewportToClipboard(&harness, harness.viewport));
    QMimeData const* mime = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(mime, nullptr);
    EXPECT_TRUE(mime->formats().contains(QStringLiteral("image/bmp")));
    ASSERT_TRUE(mime->hasImage());

    int const w = c.viewport.right - c.viewport.left;
    int const h = c.viewport.top - c.viewport.bottom;
    // BMP rows are padded to a multiple of 4 bytes. For w = 390, 3 * 390 = 1170 becomes 1173 / 4 *
    // 4 = 1172, two bytes of padding; for w = 4, 12 stays 12.
    int const stride = (3 * w + 3) / 4 * 4;
    QByteArray const bmp = mime->data(QStringLiteral("image/bmp"));
    // An exact size, 54 + 1172 * 195 = 228594 bytes for the wide case, is required before the
    // header reads and the pixel loop index into the array.
    ASSERT_EQ(bmp.size(), 14 + 40 + stride * h);
    EXPECT_EQ(bmp.left(2), QByteArray("BM"));
    EXPECT_EQ(ReadU32(bmp, 2), static_cast<std::uint32_t>(bmp.size()));
    EXPECT_EQ(ReadU32(bmp, 10), 54u);  // pixels follow both headers
    EXPECT_EQ(ReadU32(bmp, 14 + 4), static_cast<std::uint32_t>(w));
    // A positive height in a BMP header means that the rows are stored bottom first, which the
    // loop below relies on.
    EXPECT_EQ(ReadU32(bmp, 14 + 8), static_cast<std::uint32_t>(h));
    EXPECT_EQ(ReadU32(bmp, 14 + 20), static_cast<std::uint32_t>(stride * h));
    // Rows bottom first, blue green red, padding 0.
    for (int row = 0; row < h; ++row) {
        // Unsigned bytes are needed for the comparison: as signed char, a full channel would read
        // as -1 instead of 255.
        auto const* bytes = reinterpret_cast<unsigned char const*>(bmp.constData()) + 54 + row * stride;
        // With h = 195, file row 0 is matched with image row 194, the lowest one.
        int const imageRow = h - 1 - row;
        for (int x = 0; x < w; ++x) {
            QRgb const want = expected.pixel(x, imageRow);
            ASSERT_EQ(bytes[3 * x], qBlue(want)) << "row " << row << " x " << x;
            ASSERT_EQ(bytes[3 * x + 1], qGreen(want)) << "row " << row << " x " << x;
            ASSERT_EQ(bytes[3 * x + 2], qRed(want)) << "row " << row << " x " << x;
        }
        for (int pad = 3 * w; pad < stride; ++pad) ASSERT_EQ(bytes[pad], 0) << "row " << row;
    }
    EXPECT_EQ(qvariant_cast<QImage>(mime->imageData()).convertToFormat(QImage::Format_RGB32), expected);
}

INSTANTIATE_TEST_SUITE_P(Display, CopyToClipboard,
                         ::testing::Values(
                             // 390 x 195 at (5, 107): rows of 1172 bytes.
                             CopyCase{"ViewOfWideDomain", 600, 400, 512, 256, 0, {5, 395, 107, 302}},
                             // s = 64, b = 1 / 16 below 1: width 4, height 64,
                             // left (74 - 4) / 2 + 5 = 40, bottom 5: rows of exactly 12 bytes.
                             CopyCase{"FourPixelsWide", 74, 74, 1, 16, 0, {40, 44, 5, 69}},
                             // A multisampled framebuffer is resolved before it is read.
                             CopyCase{"Multisampled", 600, 400, 512, 256, 4, {5, 395, 107, 302}}),
                         [](auto const& info) { return info.param.name; });

// A plain TEST can share the suite name because the parameterized cases are registered under the
// prefix Display/.
TEST(CopyToClipboard, OtherProgramsCanPasteBmpAndPng) {
    SKIP_WITHOUT_OPENGL_WIDGETS();
    QString const xclip = QStandardPaths::findExecutable(QStringLiteral("xclip"));
    if (xclip.isEmpty()) GTEST_SKIP() << "xclip is not installed";

    GLHarness harness(600, 400, 512, 256);
    QImage const expected = Crop(harness.Paint(DrawTestPicture), harness.viewport);
    ASSERT_TRUE(CopyViewportToClipboard(&harness, harness.viewport));

    // On X11 the program owning the clipboard answers paste requests from its event loop, so this
    // process has to keep serving while xclip runs. The TARGETS request returns the names of the
    // offered formats, one per line.
    QString const targets = QString::fromLatin1(
        RunWhileServing(xclip, {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-t"),
                                QStringLiteral("TARGETS"), QStringLiteral("-o")}));
    QStringList const offered = targets.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_TRUE(offered.contains(QStringLiteral("image/bmp"))) << targets.toStdString();
    EXPECT_TRUE(offered.contains(QStringLiteral("image/png"))) << targets.toStdString();

    for (char const* type : {"image/bmp", "image/png"}) {
        QByteArray const pasted =
            RunWhileServing(xclip, {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-t"),
                                    QString::fromLatin1(type), QStringLiteral("-o")});
        // The format is detected from the data itself, and bytes that cannot be decoded give a
        // null image.
        QImage const image = QImage::fromData(pasted);
        ASSERT_FALSE(image.isNull()) << type;
        EXPECT_EQ(image.convertToFormat(QImage::Format_RGB32), expected) << type;
    }
}

TEST(CopyToClipboard, EmptyViewportCopiesNothing) {
    SKIP_WITHOUT_OPENGL_WIDGETS();
    GLHarness harness(100, 100);
    // Painting first gives the widget its context, so the refusals below come from the viewports
    // and not from an unready widget.
    harness.Paint(DrawTestPicture);
    QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
    // The three viewports have no width, no height, and neither.
    for (Viewport const v : {Viewport{5, 5, 5, 95}, Viewport{5, 95, 50, 50}, Viewport{}})
        EXPECT_FALSE(CopyViewportToClipboard(&harness, v));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));
}

TEST(CopyToClipboard, ReportsInsufficientMemoryAndKeepsTheClipboard) {
    SKIP_WITHOUT_OPENGL_WIDGETS();
    GLHarness harness(100, 100);
    harness.Paint(DrawTestPicture);
    QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
    std::vector<std::pair<QString, UINT>> boxes;
    // The hook answers in place of the user, so the message box does not block the test, and
    // records the text and type.
    AfxSetMessageBoxHook([&](QString const& text, UINT type) {
        boxes.emplace_back(text, type);
        return IDOK;
    });
    // 2^30 x 2^30 x 3 bytes cannot be had.
    bool const copied = CopyViewportToClipboard(&harness, Viewport{0, 1 << 30, 0, 1 << 30});
    // The hook refers to the local boxes, so it is removed before any ASSERT can leave the test
    // early.
    AfxSetMessageBoxHook(nullptr);

    EXPECT_FALSE(copied);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].first, QStringLiteral("insufficient memory"));
    EXPECT_EQ(boxes[0].second, MB_OK);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));
    // An override cursor set during the copy must be gone after a failure too.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(CopyToClipboard, WidgetWithoutContextCopiesNothing) {
    SKIP_WITHOUT_OPENGL_WIDGETS();
    // A QOpenGLWidget gets its context only once it is shown. The viewport passed is not empty, so
    // the widget alone is the reason for the refusal.
    QOpenGLWidget never_shown;
    EXPECT_FALSE(CopyViewportToClipboard(&never_shown, Viewport{5, 95, 5, 95}));
    EXPECT_FALSE(CopyViewportToClipboard(nullptr, Viewport{5, 95, 5, 95}));
}

}  // namespace
