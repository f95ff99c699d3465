// The figure layers in the running view: colour by magnitude repaints the
// streamlines and nothing else, the arrows add heads on the streamlines and
// nothing else; both take the figure model's rules.

#include <QImage>

#include <cmath>
#include <set>

#include "app_fixture.h"
#include "render/colormap.h"

namespace corvane::testing {
namespace {

// Speed growing with x along a uniform direction: the colour changes along
// every streamline.
Vector2 faster_to_the_right(int i, int) { return {1.0 + i, 0.25}; }

class FigureLayers : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        if (IsSkipped()) return;
        std::string const path = dir.file("speed.vec");
        write_vec(path, 8, 8, faster_to_the_right);
        StartWith(path);
        QSize const extra = Frame()->size() - View()->size();
        Frame()->resize(extra + QSize(400, 400));
        QCoreApplication::processEvents();
        Run(ID_VIEW_ARROWS);  // the grid's arrows off: streamlines only
        Run(ID_PLACEMENT);
    }
    QImage Picture() const { return View()->grabFramebuffer().convertToFormat(QImage::Format_RGB32); }
    static bool IsBlack(QRgb c) { return c == qRgb(0, 0, 0); }
    static bool IsWhite(QRgb c) { return c == qRgb(255, 255, 255); }
};

// Each streamline pixel takes a colour of the map, every other pixel stays
// (the colour bar, which makes room for itself, aside).
TEST_F(FigureLayers, ColourByMagnitudeRepaintsOnlyTheStreamlines) {
    QImage const plain = Picture();
    Run(ID_VIEW_COLOUR_BAR);
    Run(ID_VIEW_COLOUR_BY_MAGNITUDE);
    QImage const coloured = Picture();
    std::set<QRgb> colours;
    int changed = 0;
    for (int y = 0; y < plain.height(); ++y) {
        for (int x = 0; x < plain.width(); ++x) {
            QRgb const before = plain.pixel(x, y), after = coloured.pixel(x, y);
            if (!IsBlack(before)) {
                ASSERT_EQ(after, before) << x << ", " << y;
                continue;
            }
            ASSERT_FALSE(IsWhite(after)) << x << ", " << y;
            changed += after != before;
            colours.insert(after);
        }
    }
    EXPECT_GT(changed, 1000);
    // The slowest and the fastest of the field get the two ends of the map.
    auto const ends = {render::colormap_colour(render::Colormap::viridis, 0.0),
                       render::colormap_colour(render::Colormap::viridis, 1.0)};
    for (render::Colour const end : ends) {
        bool near = false;
        for (QRgb const c : colours)
            near |= std::abs(qRed(c) - end.r) + std::abs(qGreen(c) - end.g) + std::abs(qBlue(c) - end.b) < 40;
        EXPECT_TRUE(near) << int(end.r) << " " << int(end.g) << " " << int(end.b);
    }
    Run(ID_VIEW_COLOUR_BY_MAGNITUDE);
    EXPECT_EQ(Picture(), plain);
}

// The heads are black and sit on the streamlines: every pixel they change
// is close to a streamline pixel of the plain picture.
TEST_F(FigureLayers, ArrowsAddHeadsOnTheStreamlinesOnly) {
    QImage const plain = Picture();
    Run(ID_VIEW_STREAMLINE_ARROWS);
    QImage const arrows = Picture();
    auto nearLine = [&](int x, int y) {
        for (int dy = -8; dy <= 8; ++dy)
            for (int dx = -8; dx <= 8; ++dx)
                if (plain.valid(x + dx, y + dy) && IsBlack(plain.pixel(x + dx, y + dy))) return true;
        return false;
    };
    int changed = 0;
    for (int y = 0; y < plain.height(); ++y) {
        for (int x = 0; x < plain.width(); ++x) {
            if (arrows.pixel(x, y) == plain.pixel(x, y)) continue;
            ++changed;
            ASSERT_TRUE(IsBlack(arrows.pixel(x, y))) << x << ", " << y;
            ASSERT_TRUE(nearLine(x, y)) << x << ", " << y;
        }
    }
    EXPECT_GT(changed, 100);
    Run(ID_VIEW_STREAMLINE_ARROWS);
    EXPECT_EQ(Picture(), plain);
}

}  // namespace
}  // namespace corvane::testing
