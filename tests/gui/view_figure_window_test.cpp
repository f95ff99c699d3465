// The view as a figure window: the colour bar beside the coloured picture,
// the point under the mouse in the field's coordinates in a status pane of
// its own, the zoomed picture using a wide window, arrowheads that read at
// every zoom, and the picture saves of the zoomed region, with axes and
// with the land the view shows.

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMouseEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "app_fixture.h"
#include "render/colormap.h"
#include "render/figure.h"
#include "support/data_files.h"

namespace corvane::testing {
namespace {

Vector2 faster_to_the_right(int i, int) { return {1.0 + i, 0.0}; }

// The middle of every black run along the middle row of a picture, from
// pixel `first` to `last`: where vertical lines cross it.
std::vector<double> LineCentres(QImage const& picture, int first, int last) {
    std::vector<double> centres;
    int const row = picture.height() / 2;
    int start = -1;
    for (int x = first; x <= last + 1; ++x) {
        bool const black = x <= last && picture.pixel(x, row) == qRgb(0, 0, 0);
        if (black && start < 0) start = x;
        if (!black && start >= 0) centres.push_back((start + x) / 2.0), start = -1;
    }
    return centres;
}

class FigureWindow : public AppTest {
protected:
    // A whole placement, the grid's arrows off.
    void ShowPlacementOf(std::string const& path, int w, int h) {
        StartWith(path);
        SetClientSize(w, h);
        Run(ID_VIEW_ARROWS);
        Run(ID_PLACEMENT);
    }
    QImage Picture() const { return View()->grabFramebuffer().convertToFormat(QImage::Format_RGB32); }
    // Accepts the next save dialog with `path`.
    void Save(UINT command, std::string const& path) {
        CFileDialog::SetModalHook([path](QFileDialog& dialog) {
            dialog.selectFile(QString::fromStdString(path));
            static_cast<QDialog&>(dialog).accept();
        });
        Run(command);
        EXPECT_TRUE(messages.empty()) << messages.front();
    }
    void MoveTo(QPointF at) {
        QMouseEvent move(QEvent::MouseMove, at, View()->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(View(), &move);
    }
    std::string Info() const { return Frame()->GetStatusBar().GetInfoText().toStdString(); }
    // A pixel of the picture at a point of the client area counted from its
    // bottom left, as a Viewport has them.
    static QRgb At(QImage const& picture, int x, int yFromBottom) {
        return picture.pixel(x, picture.height() - 1 - yFromBottom);
    }
    static int Distance(QRgb c, render::Colour e) {
        return std::abs(qRed(c) - e.r) + std::abs(qGreen(c) - e.g) + std::abs(qBlue(c) - e.b);
    }
};

// Right of the picture: the map's low end at the bottom of the domain, its
// high end at the top, and dark label text beside the bar; the picture
// makes room for it, and Copy takes it in. Switched off, the classic layout
// comes back.
TEST_F(FigureWindow, ColourBarStandsBesideTheColouredPicture) {
    std::string const path = dir.file("speed.vec");
    write_vec(path, 8, 8, faster_to_the_right);
    ShowPlacementOf(path, 500, 400);
    Viewport const classic = View()->m_viewport;
    QImage const plain = Picture();
    Run(ID_VIEW_COLOUR_BY_MAGNITUDE);
    QImage const coloured = Picture();
    Viewport const v = View()->m_viewport;
    EXPECT_EQ(v.top - v.bottom, classic.top - classic.bottom);
    EXPECT_LT(v.right, 500 - 40) << "no room was made for the bar";

    // The bar's column: the first one right of the domain (the middle 1 / 1.2
    // of the viewport at Fit) in the map's middle colour.
    int const middleRow = (v.bottom + v.top) / 2;
    int barColumn = -1;
    for (int x = v.left + static_cast<int>((v.right - v.left) * 1.1 / 1.2) + 3; x < 500 && barColumn < 0; ++x)
        if (Distance(At(coloured, x, middleRow), render::colormap_colour(render::Colormap::viridis, 0.5)) < 60)
            barColumn = x + 3;
    ASSERT_GE(barColumn, 0) << "no colour bar right of the picture";
    // The domain spans the middle 1 / 1.2 of the viewport at Fit.
    int const height = v.top - v.bottom;
    int const domainBottom = v.bottom + static_cast<int>(height * 0.1 / 1.2);
    int const domainTop = v.bottom + static_cast<int>(height * 1.1 / 1.2);
    EXPECT_LT(
        Distance(At(coloured, barColumn, domainBottom + 3), render::colormap_colour(render::Colormap::viridis, 0.0)),
        40);
    EXPECT_LT(Distance(At(coloured, barColumn, domainTop - 3), render::colormap_colour(render::Colormap::viridis, 1.0)),
              40);
    int dark = 0;
    for (int y = 0; y < coloured.height(); ++y)
        for (int x = barColumn + 20; x < 500; ++x) dark += qGray(coloured.pixel(x, y)) < 100;
    EXPECT_GT(dark, 30) << "no tick labels";
    // Copy takes the bar in, over the picture's rows.
    Run(ID_EDIT_COPY);
    QImage const copied = QGuiApplication::clipboard()->image();
    EXPECT_EQ(copied.width(), std::max(View()->m_colourBarPanel.right, v.right) - v.left);
    EXPECT_EQ(copied.height(), v.top - v.bottom);

    Run(ID_VIEW_COLOUR_BAR);
    EXPECT_EQ(View()->m_viewport.right, classic.right);
    Run(ID_VIEW_COLOUR_BY_MAGNITUDE);
    Run(ID_VIEW_COLOUR_BAR);
    EXPECT_EQ(Picture(), plain);
}

// masked_obstacle.npz spans [-3, 3]² with the disk of radius 1 masked: the
// info pane gives the data position under the mouse (and the magnitude, or
// "masked"), and the zoom once zoomed in; it is empty off the picture at Fit,
// and pane 0 keeps its text.
TEST_F(FigureWindow, InfoPaneGivesThePositionInTheFieldsCoordinates) {
    // Wide enough for the status text of a NumPy field.
    ShowPlacementOf(data_file("masked_obstacle.npz"), 500, 500);
    std::string const status = Status();
    EXPECT_EQ(Frame()->GetStatusBar().GetCount(), 4);
    Viewport const v = View()->m_viewport;
    auto domainPoint = [&](double fx, double fy) {
        // Fractions of the domain, which is the middle 1 / 1.2 of the viewport.
        double const x = v.left + (0.1 + fx) / 1.2 * (v.right - v.left);
        double const y = v.bottom + (0.1 + fy) / 1.2 * (v.top - v.bottom);
        return QPointF(x, View()->height() - y);
    };
    struct Case {
        double fx, fy;
        double x, y;
        bool masked;
    };
    Case const cases[] = {{0.5, 0.5, 0.0, 0.0, true}, {0.25, 0.75, -1.5, 1.5, false}, {0.9, 0.1, 2.4, -2.4, false}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.x);
        MoveTo(domainPoint(c.fx, c.fy));
        QString const text = QString::fromStdString(Info());
        QStringList const words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        ASSERT_GE(words.size(), 5) << Info();
        EXPECT_EQ(words[0], QStringLiteral("x"));
        EXPECT_NEAR(words[1].toDouble(), c.x, 0.05) << Info();
        EXPECT_EQ(words[2], QStringLiteral("y"));
        EXPECT_NEAR(words[3].toDouble(), c.y, 0.05) << Info();
        EXPECT_EQ(words[4] == QStringLiteral("masked"), c.masked) << Info();
    }
    MoveTo(QPointF(2, 2));
    EXPECT_EQ(Info(), "");
    Run(ID_VIEW_ZOOM_IN);
    EXPECT_EQ(Info(), "zoom 2\u00d7");
    MoveTo(QPointF(250, 250));
    EXPECT_NE(Info().find("zoom 2\u00d7"), std::string::npos) << Info();
    EXPECT_EQ(Status(), status);
}

// A wide window: zoomed in, the picture reaches the window's sides (the
// scale of the Fit picture kept: the lines' spacing is twice that at Fit);
// back at Fit it is the classic picture again.
TEST_F(FigureWindow, ZoomedPictureUsesTheWholeWindow) {
    std::string const vertical = dir.file("vertical.vec");
    write_vec(vertical, 8, 8, [](int, int) { return Vector2{0.0, 1.0}; });
    ShowPlacementOf(vertical, 800, 400);
    QImage const fit = Picture();
    Viewport const classic = View()->m_viewport;
    EXPECT_EQ(classic.right - classic.left, 390);
    Run(ID_VIEW_ZOOM_IN);
    QImage const zoomed = Picture();
    Viewport const v = View()->m_viewport;
    EXPECT_EQ(v.left, 5);
    EXPECT_EQ(v.right, 795);
    EXPECT_EQ(v.top - v.bottom, classic.top - classic.bottom);
    std::vector<double> const atFit = LineCentres(fit, classic.left, classic.right - 1);
    std::vector<double> const shown = LineCentres(zoomed, v.left, v.right - 1);
    ASSERT_GE(atFit.size(), 3u);
    ASSERT_GE(shown.size(), 3u);
    EXPECT_LT(shown.front(), classic.left - 20) << "nothing drawn left of the Fit viewport";
    EXPECT_GT(shown.back(), classic.right + 20) << "nothing drawn right of the Fit viewport";
    double const fitSpacing = (atFit.back() - atFit.front()) / (atFit.size() - 1);
    double const zoomedSpacing = (shown.back() - shown.front()) / (shown.size() - 1);
    EXPECT_NEAR(zoomedSpacing, 2 * fitSpacing, 1.0);
    Run(ID_VIEW_FIT);
    EXPECT_EQ(Picture(), fit);
}

// Two wheel turns before the next paint zoom about the cursor as one, from
// the Fit viewport into the wider one: each line at p is then at the
// cursor's x + 4 (p - x).
TEST_F(FigureWindow, WheelTurnsBeforeAPaintZoomAboutTheCursor) {
    std::string const vertical = dir.file("vertical.vec");
    write_vec(vertical, 8, 8, [](int, int) { return Vector2{0.0, 1.0}; });
    ShowPlacementOf(vertical, 600, 400);
    Viewport const classic = View()->m_viewport;
    std::vector<double> const atFit = LineCentres(Picture(), classic.left, classic.right - 1);
    double const cursor = 300;
    for (int turn = 0; turn < 2; ++turn) {
        QPointF const at(cursor, 200);
        QWheelEvent wheel(at, View()->mapToGlobal(at), QPoint(), QPoint(0, 480), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(View(), &wheel);
    }
    QCoreApplication::processEvents();
    EXPECT_DOUBLE_EQ(View()->m_zoomPan.zoom(), 4.0);
    std::vector<double> const wheeled = LineCentres(Picture(), 5, 594);
    int found = 0;
    for (double const p : atFit) {
        double const expected = cursor + 4 * (p - cursor);
        if (expected < 10 || expected > 590) continue;
        bool const there =
            std::any_of(wheeled.begin(), wheeled.end(), [&](double c) { return std::fabs(c - expected) <= 2.0; });
        EXPECT_TRUE(there) << "a line at " << p << " expected at " << expected;
        ++found;
    }
    EXPECT_GE(found, 3);
}

// The heads along horizontal lines of 3 pixels stand out of them: across
// the line, a head's black run is at least three line widths, at Fit as at
// a zoom of 4, where they keep their pixel size (at Fit a head may touch
// the next line, 7.6 pixels away, and make the run longer).
TEST_F(FigureWindow, ArrowheadsReadAtEveryZoom) {
    ShowPlacementOf(field, 400, 400);
    Run(ID_VIEW_STREAMLINE_ARROWS);
    auto widestRun = [this] {
        QImage const picture = Picture();
        Viewport const v = View()->m_viewport;
        int widest = 0;
        for (int x = v.left + 3; x < v.right - 3; ++x) {
            int run = 0;
            for (int y = 0; y < picture.height(); ++y) {
                run = picture.pixel(x, y) == qRgb(0, 0, 0) ? run + 1 : 0;
                widest = std::max(widest, run);
            }
        }
        return widest;
    };
    int const atFit = widestRun();
    EXPECT_GE(atFit, 3 * 3);
    Run(ID_VIEW_ZOOM_IN);
    Run(ID_VIEW_ZOOM_IN);
    int const zoomed = widestRun();
    EXPECT_GE(zoomed, 3 * 3);
    EXPECT_LE(zoomed, 3 * 3 + 3);
}

// The zoomed region's picture has the region's shape (a wide window's zoom
// shows the domain's whole width and 0.6 of its height), the whole domain's
// the domain's; with axes the picture grows by their room.
TEST_F(FigureWindow, SavesOfTheZoomedRegionAndWithAxes) {
    ShowPlacementOf(field, 600, 300);
    Save(ID_SAVE_AS_PNG, dir.file("whole.png"));
    Run(ID_VIEW_ZOOM_IN);
    Save(ID_SAVE_AS_PNG, dir.file("still whole.png"));
    Run(ID_SAVE_VISIBLE_REGION);
    Save(ID_SAVE_AS_PNG, dir.file("region.png"));
    Save(ID_SAVE_AS_SVG, dir.file("region.svg"));
    Run(ID_SAVE_AXES);
    Save(ID_SAVE_AS_PNG, dir.file("region with axes.png"));

    QImage const whole(QString::fromStdString(dir.file("whole.png")));
    QImage const stillWhole(QString::fromStdString(dir.file("still whole.png")));
    QImage const region(QString::fromStdString(dir.file("region.png")));
    QImage const withAxes(QString::fromStdString(dir.file("region with axes.png")));
    ASSERT_FALSE(whole.isNull());
    ASSERT_FALSE(region.isNull());
    ASSERT_FALSE(withAxes.isNull());
    EXPECT_EQ(whole.width(), whole.height());
    EXPECT_EQ(stillWhole.size(), whole.size());
    // 512 + 2 × 10 margin units by 0.6 × 512 + 2 × 10.
    EXPECT_NEAR(static_cast<double>(region.width()) / region.height(), 532.0 / (0.6 * 512 + 20), 0.02);
    EXPECT_NE(withAxes.size(), region.size());
    // The region's lines are cut at its edge: none reaches into the margin
    // above or below it.
    int const margin = static_cast<int>(region.height() * 10.0 / (0.6 * 512 + 20)) - 2;
    for (int x = 0; x < region.width(); x += 7) {
        EXPECT_EQ(region.pixel(x, margin / 2) | 0xff000000u, qRgb(255, 255, 255)) << x;
        EXPECT_EQ(region.pixel(x, region.height() - 1 - margin / 2) | 0xff000000u, qRgb(255, 255, 255)) << x;
    }
    EXPECT_GT(std::filesystem::file_size(dir.file("region.svg")), 0u);
}

// The region's picture shows the lines where the zoomed view shows them:
// vertical lines, zoomed in twice in a wide window, at the same places
// across the domain in the view and in the saved PNG.
TEST_F(FigureWindow, ARegionSaveShowsTheZoomedView) {
    std::string const vertical = dir.file("vertical.vec");
    write_vec(vertical, 8, 8, [](int, int) { return Vector2{0.0, 1.0}; });
    ShowPlacementOf(vertical, 800, 400);
    Run(ID_VIEW_ZOOM_IN);
    Run(ID_VIEW_ZOOM_IN);
    Run(ID_SAVE_VISIBLE_REGION);
    Save(ID_SAVE_AS_PNG, dir.file("region.png"));
    QImage const png = QImage(QString::fromStdString(dir.file("region.png"))).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(png.isNull());
    // Dark runs along a row, as fractions of [from, to).
    auto lines = [](QImage const& image, int row, int from, int to) {
        std::vector<double> centres;
        int start = -1;
        for (int x = from; x <= to; ++x) {
            bool const dark = x < to && qGray(image.pixel(x, row)) < 128;
            if (dark && start < 0) start = x;
            if (!dark && start >= 0) centres.push_back(((start + x) / 2.0 - from) / (to - from)), start = -1;
        }
        return centres;
    };
    // The view: the window's part of the unit square that the domain's
    // picture spans, within the viewport.
    Viewport const v = View()->m_viewport;
    ZoomPan::Window const shown = View()->m_zoomPan.window();
    double const left = std::max(shown.left, 0.0), right = std::min(shown.right, 1.0);
    auto pixelOf = [&](double u) {
        return v.left + (u - shown.left) / (shown.right - shown.left) * (v.right - v.left);
    };
    QImage const picture = Picture();
    std::vector<double> const inView =
        lines(picture, picture.height() / 2, static_cast<int>(std::lround(pixelOf(left))),
              static_cast<int>(std::lround(pixelOf(right))));
    // The PNG: the region less the margin of 10 figure units on each side,
    // the region's longer side (its width) measuring 512 of them.
    double const unitPixels = png.width() / 532.0;
    int const margin = static_cast<int>(std::lround(10.0 * unitPixels));
    std::vector<double> const inPng = lines(png, png.height() / 2, margin, png.width() - margin);
    ASSERT_GE(inView.size(), 3u);
    ASSERT_EQ(inPng.size(), inView.size());
    for (std::size_t k = 0; k < inView.size(); ++k) EXPECT_NEAR(inPng[k], inView[k], 0.01) << k;
}

// The saved pictures show the land as the view does: the middle of
// masked_obstacle.npz is grey in the PNG, its corner is not.
TEST_F(FigureWindow, SavedPicturesShowTheMaskedCells) {
    ShowPlacementOf(data_file("masked_obstacle.npz"), 500, 500);
    Save(ID_SAVE_AS_PNG, dir.file("land.png"));
    QImage const png = QImage(QString::fromStdString(dir.file("land.png"))).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(png.isNull());
    // The share of light grey pixels in a block of 21 × 21 round a point.
    auto greyIn = [&](int cx, int cy) {
        int grey = 0;
        for (int y = cy - 10; y <= cy + 10; ++y) {
            for (int x = cx - 10; x <= cx + 10; ++x) {
                QRgb const c = png.pixel(x, y);
                grey += qRed(c) == qGreen(c) && qGreen(c) == qBlue(c) && qRed(c) > 190 && qRed(c) < 230;
            }
        }
        return grey / 441.0;
    };
    EXPECT_GT(greyIn(png.width() / 2, png.height() / 2), 0.95);
    EXPECT_LT(greyIn(png.width() / 8, png.height() / 8), 0.5);
}

// A field of data is saved in its own coordinates, and the axes of the
// save name them as its file does.
TEST_F(FigureWindow, SavedAxesNameTheFilesCoordinates) {
    ShowPlacementOf(data_file("figure_basin.nc"), 500, 500);
    Run(ID_SAVE_AXES);
    Save(ID_SAVE_AS_SVG, dir.file("basin.svg"));
    std::string const svg = read_file(dir.file("basin.svg"));
    EXPECT_NE(svg.find(">longitude (degrees_east)<"), std::string::npos);
    EXPECT_NE(svg.find(">latitude (degrees_north)<"), std::string::npos);
}

}  // namespace
}  // namespace corvane::testing
