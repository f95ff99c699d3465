// The picture of the real view after real placements on the bundled
// examples, read back from its framebuffer: where the streamlines lie, which
// pixels each layer toggle changes, the width across a tapered streamline,
// and what Copy puts on the clipboard.
//
// Antialiasing stays off, so every layer is drawn in its own flat colour and
// a pixel's colour tells which layer is on top there.

#include <QClipboard>
#include <QEventLoop>
#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "app_fixture.h"
#include "run_while_serving.h"
#include "support/examples.h"

namespace corvane::testing {
namespace {

// The view's colours as an 8-bit framebuffer holds them: 0.5 lands on 127
// or 128 depending on the rounding, so each channel is matched to within 1.
struct Colour {
    int r, g, b;
    bool Matches(QRgb p) const {
        return std::abs(qRed(p) - r) <= 1 && std::abs(qGreen(p) - g) <= 1 && std::abs(qBlue(p) - b) <= 1;
    }
};
Colour const kBlack{0, 0, 0};
Colour const kWhite{255, 255, 255};
Colour const kArrowGrey{204, 204, 204};  // 0.8 × 255
Colour const kLightBlue{128, 128, 255};  // (0.5, 0.5, 1)
Colour const kRed{255, 0, 0};
Colour const kDarkGreen{0, 128, 0};  // (0, 0.5, 0)

// The layers' colours from bottom to top, in the order of drawing.
Colour const kLayersBottomUp[] = {kArrowGrey, kLightBlue, kBlack, kRed, kDarkGreen};

int CountOf(QImage const& picture, Colour c) {
    int count = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (c.Matches(picture.pixel(x, y))) ++count;
    return count;
}

class ViewLayers : public AppTest {
protected:
    // Opens the example and resizes the frame so that the view's client area
    // is w × h; the view repaints inside the resize.
    void OpenExample(char const* name, int w, int h) {
        StartWith(example_path(name));
        QSize const extra = Frame()->size() - View()->size();
        Frame()->resize(extra + QSize(w, h));
        QCoreApplication::processEvents();
        ASSERT_EQ(View()->size(), QSize(w, h));
    }

    // The view's framebuffer as last painted, top row first; opaque, since
    // the view has no alpha channel to keep the clear's alpha 0.
    QImage Picture() const { return View()->grabFramebuffer().convertToFormat(QImage::Format_RGB32); }

    // Where a domain point lands in the picture, in continuous image
    // coordinates (x right, y down from the top edge): domain → unit square
    // (divide by the domain size) → gluOrtho2D(-0.1, 1.1) over the viewport.
    QPointF ToImage(Point2 p) const {
        Viewport const& v = View()->m_viewport;
        double const u = p.x / Doc()->m_domainWidth;
        double const w = p.y / Doc()->m_domainHeight;
        double const x = v.left + (u + 0.1) / 1.2 * (v.right - v.left);
        double const y = v.bottom + (w + 0.1) / 1.2 * (v.top - v.bottom);
        return {x, View()->height() - y};
    }
    static QPoint PixelAt(QPointF p) {
        return {static_cast<int>(std::floor(p.x())), static_cast<int>(std::floor(p.y()))};
    }

    // Pixels per domain unit: the viewport spans 1.2 unit squares.
    double Scale() const {
        Viewport const& v = View()->m_viewport;
        return (v.right - v.left) / 1.2 / Doc()->m_domainWidth;
    }

    std::vector<StreamlineRange> Ranges() const { return {Doc()->m_streamlinesBegin, Doc()->m_streamlinesEnd}; }
};

// double_gyre.vec is 128 × 64 samples: a 512 × 256 domain. In a 600 × 400
// client area its viewport is 390 × 195 at (5, 107), 0.635 pixels per unit.
TEST_F(ViewLayers, StreamlinesAreBlackOnWhite) {
    OpenExample("double_gyre.vec", 600, 400);
    Run(ID_VIEW_ARROWS);
    Run(ID_PLACEMENT);
    ASSERT_GT(Streamlines(), 10u);
    QImage const picture = Picture();

    // Every sample point lies on its 3-pixel line. OpenGL cuts each wide
    // segment square at its end points, so a point where the line turns
    // sharply, or where it ends, may fall just outside both segments'
    // rectangles: the line is then black within a pixel of it.
    auto blackNear = [&](QPoint at) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (kBlack.Matches(picture.pixel(at + QPoint(dx, dy)))) return true;
        return false;
    };
    int points = 0, missed = 0;
    for (StreamlineRange const line : Ranges()) {
        for (Point2 const p : line) {
            ++points;
            missed += !blackNear(PixelAt(ToImage(p)));
        }
    }
    EXPECT_EQ(missed, 0) << "of " << points << " points";

    // A band of 9 pixels along each streamline, drawn by another rasteriser,
    // holds the 3-pixel lines with 3 pixels to spare on each side: nothing
    // outside it is black, and with the arrows off every other pixel is the
    // white of the clear.
    QImage near(picture.size(), QImage::Format_Grayscale8);
    near.fill(0);
    {
        QPainter painter(&near);
        painter.setPen(QPen(Qt::white, 9, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        for (StreamlineRange const line : Ranges()) {
            QPainterPath path(ToImage(line.front()));
            for (Point2 const p : line) path.lineTo(ToImage(p));
            painter.drawPath(path);
        }
    }
    int black = 0, stray = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            QRgb const p = picture.pixel(x, y);
            if (kBlack.Matches(p)) {
                ++black;
                stray += qGray(near.pixel(x, y)) == 0;
            } else {
                stray += !kWhite.Matches(p);
            }
        }
    }
    EXPECT_GT(black, 2000);
    EXPECT_EQ(stray, 0);
}

// Which states show a layer's colour, with the layer on. Only the arrows
// need no placement (the streamlines layer does not wait for one, but there
// are no streamlines before it); the queue is empty and the biggest cavity
// hidden once the placement is finished.
struct LayerCase {
    char const* name;
    UINT id;
    int level;  // in kLayersBottomUp
    bool onAtStart;
    bool withField;   // a field, no placement
    bool inProgress;  // after First streamline
    bool finished;    // after Placement
};

std::ostream& operator<<(std::ostream& os, LayerCase const& c) { return os << c.name; }

class LayerToggle : public ViewLayers, public ::testing::WithParamInterface<LayerCase> {};

TEST_P(LayerToggle, ChangesExactlyItsOwnPixels) {
    LayerCase const& c = GetParam();
    Colour const colour = kLayersBottomUp[c.level];
    // Where the layer is taken away, the clear or a layer drawn before it
    // shows through.
    auto beneath = [&](QRgb p) {
        return kWhite.Matches(p) ||
               std::any_of(kLayersBottomUp, kLayersBottomUp + c.level, [p](Colour k) { return k.Matches(p); });
    };
    OpenExample("double_gyre.vec", 600, 400);
    if (!c.onAtStart) Run(c.id);
    ASSERT_TRUE(Action(c.id)->isChecked());
    EXPECT_EQ(CountOf(Picture(), colour) > 0, c.withField) << "field, no placement";

    Run(ID_FIRST_STREAMLINE);
    ASSERT_FALSE(Doc()->m_placementFinished);
    QImage const on = Picture();
    EXPECT_EQ(CountOf(on, colour) > 0, c.inProgress) << "placement in progress";

    // Off, the layer's colour is gone, and the pixels that changed are the
    // ones it showed: every other layer is drawn as before, and the ones
    // above it were not hidden by it.
    Run(c.id);
    QImage const off = Picture();
    EXPECT_EQ(CountOf(off, colour), 0);
    ASSERT_EQ(off.size(), on.size());
    int changed = 0, wrong = 0;
    for (int y = 0; y < on.height(); ++y) {
        for (int x = 0; x < on.width(); ++x) {
            bool const differs = on.pixel(x, y) != off.pixel(x, y);
            changed += differs;
            wrong += differs != colour.Matches(on.pixel(x, y)) || (differs && !beneath(off.pixel(x, y)));
        }
    }
    EXPECT_EQ(changed, CountOf(on, colour));
    EXPECT_EQ(wrong, 0);
    Run(c.id);
    EXPECT_EQ(Picture(), on);

    Run(ID_CLEAR);
    Run(ID_PLACEMENT);
    ASSERT_TRUE(Doc()->m_placementFinished);
    EXPECT_EQ(CountOf(Picture(), colour) > 0, c.finished) << "placement finished";

    Run(ID_CLEAR);
    EXPECT_EQ(CountOf(Picture(), colour) > 0, c.withField) << "after Clear";
}

INSTANTIATE_TEST_SUITE_P(
    View, LayerToggle,
    ::testing::Values(LayerCase{"Arrows", ID_VIEW_ARROWS, 0, true, true, true, true},
                      LayerCase{"Triangulation", ID_VIEW_TRIANGULATION, 1, false, false, true, true},
                      LayerCase{"Streamlines", ID_VIEW_STREAMLINES, 2, true, false, true, true},
                      LayerCase{"PriorityQueue", ID_VIEW_PRIORITY_QUEUE, 3, false, false, true, false},
                      LayerCase{"BiggestCavity", ID_VIEW_BIGGEST_CAVITY, 4, false, false, true, false}),
    [](auto const& info) { return std::string(info.param.name); });

// The black run through the pixel of a streamline point, along the pixel
// column or row that crosses the line most steeply (the column for a line
// closer to horizontal). A band w pixels wide across a line at angle θ to
// that axis covers about w / cos θ pixels of it.
struct CrossRun {
    int pixels;
    double cosine;  // of the angle between the line and its major axis
};

CrossRun BlackRunAcross(QImage const& picture, QPoint at, QPointF direction) {
    bool const steep = std::abs(direction.y()) > std::abs(direction.x());
    QPoint const step = steep ? QPoint(1, 0) : QPoint(0, 1);
    auto black = [&](QPoint p) { return picture.rect().contains(p) && kBlack.Matches(picture.pixel(p)); };
    if (!black(at)) return {0, 1.0};
    int pixels = 1;
    for (QPoint p = at + step; black(p); p += step) ++pixels;
    for (QPoint p = at - step; black(p); p -= step) ++pixels;
    double const length = std::hypot(direction.x(), direction.y());
    double const major = std::max(std::abs(direction.x()), std::abs(direction.y()));
    return {pixels, major / length};
}

struct TaperCase {
    char const* name;
    bool tapering;
    double middle;  // expected width across the line, in pixels
    double ends;
};

std::ostream& operator<<(std::ostream& os, TaperCase const& c) { return os << c.name; }

class StreamlineWidth : public ViewLayers, public ::testing::WithParamInterface<TaperCase> {};

// vortex.vec in an 800 × 800 client area: viewport 790 × 790, so
// 790 / 1.2 / 512 = 1.286 pixels per domain unit. Plain lines are 3 pixels
// along the minor axis, whatever their angle. Tapered bands are w domain
// units across: 5.0 in the middle (t = 0.5 is past the ratio 0.3) → 6.43
// pixels; at a twentieth from either end t / 0.3 × 5 = 0.83 is below the
// minimum 1.9 → 2.44 pixels.
TEST_P(StreamlineWidth, AcrossTheLongestStreamline) {
    TaperCase const& c = GetParam();
    OpenExample("vortex.vec", 800, 800);
    Run(ID_VIEW_ARROWS);
    if (c.tapering) Run(ID_VIEW_TAPERING);
    Run(ID_PLACEMENT);
    std::vector<StreamlineRange> const ranges = Ranges();
    ASSERT_FALSE(ranges.empty());
    StreamlineRange const longest =
        *std::max_element(ranges.begin(), ranges.end(), [](auto a, auto b) { return a.size() < b.size(); });
    std::size_t const n = longest.size();
    ASSERT_GT(n, 200u);
    QImage const picture = Picture();
    double const scale = Scale();
    ASSERT_NEAR(scale, 790 / 1.2 / 512, 1e-12);

    auto widthAt = [&](std::size_t i) {
        QPointF const direction = ToImage(longest[i + 1]) - ToImage(longest[i - 1]);
        CrossRun const run = BlackRunAcross(picture, PixelAt(ToImage(longest[i])), direction);
        // Plain lines are as wide as set along the minor axis; a band of a
        // given width across covers 1 / cos θ more of it.
        return c.tapering ? run.pixels * run.cosine : run.pixels;
    };
    double const middleWidth = widthAt(n / 2);
    double const startWidth = widthAt(n / 20);
    double const endWidth = widthAt(n - 1 - n / 20);
    double const middleExpected = c.tapering ? c.middle * scale : c.middle;
    double const endsExpected = c.tapering ? c.ends * scale : c.ends;
    EXPECT_NEAR(middleWidth, middleExpected, 1.5);
    EXPECT_NEAR(startWidth, endsExpected, 1.5);
    EXPECT_NEAR(endWidth, endsExpected, 1.5);
    if (c.tapering) {
        EXPECT_GT(middleWidth, startWidth + 2);
        EXPECT_GT(middleWidth, endWidth + 2);
    }
}

INSTANTIATE_TEST_SUITE_P(View, StreamlineWidth,
                         ::testing::Values(TaperCase{"Plain", false, 3.0, 3.0}, TaperCase{"Tapered", true, 5.0, 1.9}),
                         [](auto const& info) { return std::string(info.param.name); });

QByteArray Paste(QString const& xclip, QString const& target) {
    return RunWhileServing(xclip, {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-t"),
                                   target, QStringLiteral("-o")});
}

std::uint32_t ReadU32(QByteArray const& b, qsizetype at) {
    auto byte = [&](qsizetype i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + i])); };
    return byte(0) | byte(1) << 8 | byte(2) << 16 | byte(3) << 24;
}

// Copy as the menu runs it, on the 390 × 195 viewport at (5, 107) of
// double_gyre.vec in a 600 × 400 client area: rows of 3 × 390 = 1170
// bytes, padded to 1172. The picture holds triangulation, arrows and
// streamlines, so a shifted or flipped copy would not match.
TEST_F(ViewLayers, CopyPutsTheViewportOnTheClipboard) {
    OpenExample("double_gyre.vec", 600, 400);
    Run(ID_VIEW_TRIANGULATION);
    Run(ID_FIRST_STREAMLINE);
    Run(ID_N_STREAMLINES);
    Viewport const v = View()->m_viewport;
    ASSERT_EQ(v.left, 5);
    ASSERT_EQ(v.right, 395);
    ASSERT_EQ(v.bottom, 107);
    ASSERT_EQ(v.top, 302);
    QImage const expected = Picture().copy(v.left, View()->height() - v.top, 390, 195);
    QGuiApplication::clipboard()->clear();

    Run(ID_EDIT_COPY);
    QMimeData const* mime = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(mime, nullptr);
    QByteArray const bmp = mime->data(QStringLiteral("image/bmp"));
    ASSERT_EQ(bmp.size(), 14 + 40 + 1172 * 195);
    EXPECT_EQ(ReadU32(bmp, 14 + 4), 390u);          // biWidth
    EXPECT_EQ(ReadU32(bmp, 14 + 8), 195u);          // biHeight, rows bottom up
    EXPECT_EQ(ReadU32(bmp, 14 + 20), 1172u * 195);  // biSizeImage
    EXPECT_EQ(QImage::fromData(bmp, "BMP").convertToFormat(QImage::Format_RGB32), expected);
    ASSERT_TRUE(mime->hasImage());
    EXPECT_EQ(qvariant_cast<QImage>(mime->imageData()).convertToFormat(QImage::Format_RGB32), expected);

    QString const xclip = QStandardPaths::findExecutable(QStringLiteral("xclip"));
    if (xclip.isEmpty()) GTEST_SKIP() << "xclip is not installed: other programs' view of the clipboard is not checked";
    QStringList const offered =
        QString::fromLatin1(Paste(xclip, QStringLiteral("TARGETS"))).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_TRUE(offered.contains(QStringLiteral("image/bmp"))) << offered.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(offered.contains(QStringLiteral("image/png"))) << offered.join(QLatin1Char(' ')).toStdString();
    for (QString const& type : {QStringLiteral("image/bmp"), QStringLiteral("image/png")}) {
        QImage const pasted = QImage::fromData(Paste(xclip, type));
        ASSERT_FALSE(pasted.isNull()) << type.toStdString();
        EXPECT_EQ(pasted.convertToFormat(QImage::Format_RGB32), expected) << type.toStdString();
    }
}

}  // namespace
}  // namespace corvane::testing
