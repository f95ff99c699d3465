// Zoom and pan in the running application: the wheel zooms about the
// cursor, the keys about the middle, a left drag pans, Fit gives back the
// classic picture to the pixel, strokes keep their pixel widths, and Copy
// copies what is shown.

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMouseEvent>
#include <QWheelEvent>

#include <cmath>
#include <functional>

#include "app_fixture.h"

namespace corvane::testing {
namespace {

inline Vector2 uniform_y(int, int) { return {0.0, 1.0}; }

// A run of black pixels across a line: where its middle is, how thick it is.
struct Stroke {
    double centre;  // in continuous image coordinates (pixel k spans k … k + 1)
    int length;
};

// The black runs met along column `at` (horizontal lines) or row `at`
// (vertical lines), from `first` to `last` pixel.
std::vector<Stroke> RunsAcross(QImage const& image, bool horizontalLines, int at, int first, int last) {
    std::vector<Stroke> runs;
    int start = -1;
    for (int k = first; k <= last + 1; ++k) {
        bool const black = k <= last && (horizontalLines ? image.pixelColor(at, k) : image.pixelColor(k, at)).rgb() ==
                                            QColor(Qt::black).rgb();
        if (black && start < 0) start = k;
        if (!black && start >= 0) {
            runs.push_back({(start + k) / 2.0, k - start});
            start = -1;
        }
    }
    return runs;
}

class Zoom : public AppTest {
protected:
    // A whole placement of the field, streamlines only, in a 400 × 400 view.
    void ShowPlacementOf(std::string const& path) {
        ASSERT_TRUE(Open(path));
        SetClientSize(400, 400);
        if (View()->m_showArrows) Run(ID_VIEW_ARROWS);
        Run(ID_PLACEMENT);
    }
    QImage Picture() const { return View()->grabFramebuffer(); }
    void Wheel(QPointF at, int delta) {
        QWheelEvent wheel(at, View()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(View(), &wheel);
        QCoreApplication::processEvents();
    }
    void Drag(QPointF from, QPointF to) {
        auto send = [this](QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
            QMouseEvent event(type, at, View()->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
            QCoreApplication::sendEvent(View(), &event);
        };
        send(QEvent::MouseButtonPress, from, Qt::LeftButton);
        send(QEvent::MouseMove, (from + to) / 2, Qt::LeftButton);
        send(QEvent::MouseMove, to, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, to, Qt::NoButton);
        QCoreApplication::processEvents();
    }
    // The lines across the middle of the viewport, a few pixels in from its
    // sides so that no clipped line end counts.
    std::vector<Stroke> Lines(QImage const& picture, bool horizontal) const {
        Viewport const v = View()->m_viewport;
        int const h = picture.height();
        if (horizontal) return RunsAcross(picture, true, (v.left + v.right) / 2, h - v.top + 3, h - v.bottom - 4);
        return RunsAcross(picture, false, h - (v.bottom + v.top) / 2, v.left + 3, v.right - 4);
    }
    // Every line of `before` that lands inside the viewport after a move
    // p → centre + factor (p − centre) + shift is found there, within a
    // pixel, just as thick as it was.
    void ExpectLinesMoved(std::vector<Stroke> const& before, std::vector<Stroke> const& after, double centre,
                          double factor, double shift) const {
        int found = 0;
        for (Stroke const& line : before) {
            double const expected = centre + factor * (line.centre - centre) + shift;
            if (expected < after.front().centre - 1 || expected > after.back().centre + 1) continue;
            auto const match = std::find_if(after.begin(), after.end(),
                                            [&](Stroke const& r) { return std::fabs(r.centre - expected) <= 1.0; });
            ASSERT_NE(match, after.end()) << "a line at " << line.centre << " expected at " << expected;
            EXPECT_EQ(match->length, line.length);
            ++found;
        }
        EXPECT_GE(found, 3);
    }
};

struct ZoomCase {
    char const* name;
    bool horizontalLines;  // the field: along x (horizontal streamlines) or along y
    QPointF cursor;        // where the wheel turns; unused for keys
    int wheel;             // eighths of a degree; 0 for the key
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    double factor;
};

// A 400 × 400 view of a square domain has the viewport (10, 400, 5, 395):
// its middle is at (205, 200) in image coordinates.
TEST_F(Zoom, WheelZoomsAboutTheCursorAndKeysAboutTheMiddle) {
    std::string const vertical = dir.file("vertical.vec");
    write_vec(vertical, 8, 8, uniform_y);
    ASSERT_TRUE(Start());
    ZoomCase const cases[] = {
        {"four notches double", true, {150, 130}, 480, Qt::Key_unknown, {}, 2.0},
        {"one notch", true, {260, 300}, 120, Qt::Key_unknown, {}, std::exp2(0.25)},
        {"across the lines", false, {120, 250}, 480, Qt::Key_unknown, {}, 2.0},
        {"wheel back at Fit", true, {150, 130}, -120, Qt::Key_unknown, {}, 1.0},
        {"Ctrl++", true, {205, 200}, 0, Qt::Key_Plus, Qt::ControlModifier, 2.0},
        {"Ctrl+=", false, {205, 200}, 0, Qt::Key_Equal, Qt::ControlModifier, 2.0},
    };
    for (ZoomCase const& c : cases) {
        SCOPED_TRACE(c.name);
        ShowPlacementOf(c.horizontalLines ? field : vertical);
        QImage const fit = Picture();
        std::vector<Stroke> const before = Lines(fit, c.horizontalLines);
        if (c.wheel != 0) Wheel(c.cursor, c.wheel);
        else PressKey(c.key, c.modifiers);
        EXPECT_DOUBLE_EQ(View()->m_zoomPan.zoom(), c.factor);
        double const centre = c.horizontalLines ? c.cursor.y() : c.cursor.x();
        ExpectLinesMoved(before, Lines(Picture(), c.horizontalLines), centre, c.factor, 0.0);
        EXPECT_EQ(Enabled(ID_VIEW_FIT), c.factor != 1.0);

        PressKey(Qt::Key_0, Qt::ControlModifier);
        EXPECT_TRUE(View()->m_zoomPan.is_fit());
        EXPECT_EQ(Picture(), fit);
        EXPECT_FALSE(Enabled(ID_VIEW_FIT));
        EXPECT_FALSE(Enabled(ID_VIEW_ZOOM_OUT));
    }
}

// Dragged 30 pixels down, the zoomed picture follows the mouse; at Fit there
// is nothing to pan. Zooming out step by step comes back to the classic
// picture too.
TEST_F(Zoom, LeftDragPansTheZoomedPicture) {
    ASSERT_TRUE(Start());
    ShowPlacementOf(field);
    QImage const fit = Picture();
    Drag({200, 200}, {200, 260});
    EXPECT_EQ(Picture(), fit);

    Run(ID_VIEW_ZOOM_IN);
    std::vector<Stroke> const zoomed = Lines(Picture(), true);
    Drag({200, 200}, {200, 230});
    ExpectLinesMoved(zoomed, Lines(Picture(), true), 0.0, 1.0, 30.0);

    Run(ID_VIEW_ZOOM_IN);
    Run(ID_VIEW_ZOOM_OUT);
    Run(ID_VIEW_ZOOM_OUT);
    EXPECT_TRUE(View()->m_zoomPan.is_fit());
    EXPECT_EQ(Picture(), fit);
}

// Tapered bands and the queue's disks keep their pixel sizes: zoomed, the
// picture has about as many coloured pixels as at Fit, not four times as
// many.
TEST_F(Zoom, StrokesKeepTheirPixelSizes) {
    ASSERT_TRUE(Start());
    ASSERT_TRUE(Open(field));
    SetClientSize(400, 400);
    Run(ID_VIEW_ARROWS);
    Run(ID_VIEW_TAPERING);
    Run(ID_VIEW_PRIORITY_QUEUE);
    Run(ID_FIRST_STREAMLINE);
    auto count = [](QImage const& picture, QColor colour) {
        int n = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) n += picture.pixelColor(x, y).rgb() == colour.rgb();
        return n;
    };
    QImage const fit = Picture();
    Run(ID_VIEW_ZOOM_IN);
    QImage const zoomed = Picture();
    for (QColor const colour : {QColor(Qt::black), QColor(Qt::red)}) {
        SCOPED_TRACE(colour.name().toStdString());
        int const before = count(fit, colour);
        int const after = count(zoomed, colour);
        ASSERT_GT(before, 0);
        EXPECT_GT(after, 0);
        EXPECT_LT(after, before * 3 / 2);
    }
}

TEST_F(Zoom, CopyCopiesWhatTheViewShows) {
    ASSERT_TRUE(Start());
    ShowPlacementOf(field);
    Wheel({150, 130}, 480);
    Run(ID_EDIT_COPY);
    QImage const shown = Picture();
    Viewport const v = View()->m_viewport;
    QImage const expected = shown.copy(v.left, shown.height() - v.top, v.right - v.left, v.top - v.bottom)
                                .convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32), expected);
}

// The view keeps its last picture for repaints of the same scene: after
// every zoom, pan and figure layer the next repaint shows what drawing the
// scene afresh shows.
TEST_F(Zoom, EveryZoomPanAndLayerIsDrawnAfresh) {
    ASSERT_TRUE(Start());
    ShowPlacementOf(field);
    struct Step {
        char const* name;
        std::function<void()> apply;
    };
    Step const steps[] = {
        {"a wheel turn",
         [&] {
             Wheel({150, 130}, 240);
         }},
        {"a drag",
         [&] {
             Drag({200, 200}, {230, 260});
         }},
        {"Zoom in", [&] { Run(ID_VIEW_ZOOM_IN); }},
        {"colour by magnitude", [&] { Run(ID_VIEW_COLOUR_BY_MAGNITUDE); }},
        {"arrows along streamlines", [&] { Run(ID_VIEW_STREAMLINE_ARROWS); }},
        {"Zoom out", [&] { Run(ID_VIEW_ZOOM_OUT); }},
        {"Fit", [&] { Run(ID_VIEW_FIT); }},
    };
    for (Step const& step : steps) {
        step.apply();
        QImage const kept = Picture();
        View()->m_picture.Invalidate();
        EXPECT_TRUE(kept == Picture()) << "after " << step.name << " the view shows an older picture";
    }
}

// A new field is shown whole.
TEST_F(Zoom, OpeningAFieldFits) {
    ASSERT_TRUE(Start());
    ShowPlacementOf(field);
    Run(ID_VIEW_ZOOM_IN);
    std::string const other = dir.file("other.vec");
    write_vec(other, 6, 6, uniform_x);
    ASSERT_TRUE(Open(other));
    EXPECT_TRUE(View()->m_zoomPan.is_fit());
}

}  // namespace
}  // namespace corvane::testing
