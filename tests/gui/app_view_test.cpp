// The view inside the running application: its start options and check
// marks, the pressed toolbar buttons, the viewport of a paint after a resize
// and the picture it paints.

#include <QImage>
#include <QToolButton>

#include "app_fixture.h"

namespace corvane::testing {
namespace {

class ViewShell : public AppTest {
protected:
    QToolButton* ButtonOf(UINT id) const {
        return qobject_cast<QToolButton*>(Frame()->GetToolBar().widgetForAction(Action(id)));
    }
};

TEST_F(ViewShell, StartsWithStreamlinesAndArrowsChecked) {
    ASSERT_TRUE(Start());
    CcorvaneView const* view = View();
    EXPECT_EQ(view->m_lineWidth, 3.0);
    EXPECT_EQ(view->m_pointSize, 1.5 / 512);
    EXPECT_EQ(view->m_maxLineWidth, 5.0);
    EXPECT_EQ(view->m_minLineWidth, 1.9);
    EXPECT_EQ(view->m_taperingRatio, 0.3);
    EXPECT_TRUE(view->m_renderingContext);
    EXPECT_EQ(view->m_pixelFormat.profile(), QSurfaceFormat::CompatibilityProfile);

    struct Check {
        UINT id;
        bool checked;
        bool onToolbar;
    };
    Check const checks[] = {
        {ID_VIEW_STREAMLINES, true, true},     {ID_VIEW_TRIANGULATION, false, true},
        {ID_VIEW_PRIORITY_QUEUE, false, true}, {ID_VIEW_BIGGEST_CAVITY, false, true},
        {ID_VIEW_ARROWS, true, true},          {ID_VIEW_TAPERING, false, false},
        {ID_VIEW_ANTIALIASING, false, false},
    };
    for (Check const& c : checks) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(Action(c.id)->isChecked(), c.checked);
        EXPECT_TRUE(Action(c.id)->isEnabled());
        if (c.onToolbar) {
            EXPECT_EQ(ButtonOf(c.id)->isChecked(), c.checked);
        }
    }
    EXPECT_TRUE(Action(ID_VIEW_TOOLBAR)->isChecked());
    EXPECT_TRUE(Action(ID_VIEW_STATUS_BAR)->isChecked());
}

TEST_F(ViewShell, ToggleCommandsPressTheirButtons) {
    ASSERT_TRUE(Start());
    Run(ID_VIEW_TRIANGULATION);
    EXPECT_TRUE(View()->m_showTriangulation);
    EXPECT_TRUE(Action(ID_VIEW_TRIANGULATION)->isChecked());
    EXPECT_TRUE(ButtonOf(ID_VIEW_TRIANGULATION)->isChecked());
    ButtonOf(ID_VIEW_TRIANGULATION)->click();
    QCoreApplication::processEvents();
    EXPECT_FALSE(View()->m_showTriangulation);
    EXPECT_FALSE(ButtonOf(ID_VIEW_TRIANGULATION)->isChecked());
}

struct ViewportCase {
    char const* name;
    int w, h;    // client area
    int nx, ny;  // samples of the field: the domain has their ratio
    Viewport expected;
};

// 600 × 400 with 512 × 256: a = 0.5 is not above 400 / 600, so width = s =
// 390, height = 0.5 × 390 = 195, left 5, bottom (400 − 195) / 2 + 5 = 107.
// 500 × 500 with a square domain: W ≤ H, b = 1 is not above 1, so width =
// height = 490, left (500 − 490) / 2 + 5 = 10, bottom 5.
// 400 × 8: the shorter side leaves no room; nothing is laid out, so Copy
// would copy nothing.
TEST_F(ViewShell, PaintLaysOutTheViewportOfTheClientArea) {
    std::string const wide = dir.file("wide.vec");
    write_vec(wide, 4, 2, uniform_x);
    ASSERT_TRUE(Start());
    ViewportCase const cases[] = {
        {"wide", 600, 400, 4, 2, {5, 395, 107, 302}},
        {"square", 500, 500, 8, 8, {10, 500, 5, 495}},
        {"too low", 400, 8, 8, 8, {0, 0, 0, 0}},
    };
    for (ViewportCase const& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Open(c.nx == 4 ? wide : field));
        SetClientSize(c.w, c.h);
        Viewport const& v = View()->m_viewport;
        EXPECT_EQ(v.left, c.expected.left);
        EXPECT_EQ(v.right, c.expected.right);
        EXPECT_EQ(v.bottom, c.expected.bottom);
        EXPECT_EQ(v.top, c.expected.top);
    }
}

// After a whole placement of the uniform field the picture holds black
// streamlines on white, inside the viewport only.
TEST_F(ViewShell, PaintShowsThePlacementInsideTheViewport) {
    StartWith(field);
    SetClientSize(400, 400);
    Run(ID_VIEW_ARROWS);  // streamlines only
    Run(ID_PLACEMENT);
    QImage const picture = View()->grabFramebuffer();
    Viewport const v = View()->m_viewport;
    ASSERT_EQ(v.left, 10);  // 400 × 400, square domain: (400 − 390) / 2 + 5
    int black = 0, outside = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            if (picture.pixelColor(x, y).rgb() != QColor(Qt::black).rgb()) continue;
            int const glY = picture.height() - 1 - y;
            bool const inside = x >= v.left && x < v.right && glY >= v.bottom && glY < v.top;
            (inside ? black : outside)++;
        }
    }
    EXPECT_GT(black, 1000);
    EXPECT_EQ(outside, 0);
    EXPECT_EQ(picture.pixelColor(2, 2).rgb(), QColor(Qt::white).rgb());  // cleared, with alpha 0
}

}  // namespace
}  // namespace corvane::testing
