// The view keeps its last picture and copies it into repaints that show
// the same scene. Whatever changes the scene, a command, a layer, an
// option, a resize or another field, the next repaint must show exactly what
// drawing the scene afresh shows.

#include <QImage>

#include <functional>

#include "app_fixture.h"
#include "support/examples.h"

namespace corvane::testing {
namespace {

class ViewPicture : public AppTest {
protected:
    QImage Picture() const { return View()->grabFramebuffer().convertToFormat(QImage::Format_RGB32); }

    // The picture of the next repaint against one drawn from nothing.
    void ExpectCurrent(char const* after) {
        QImage const kept = Picture();
        View()->m_picture.Invalidate();
        QImage const drawn = Picture();
        EXPECT_TRUE(kept == drawn) << "after " << after << " the view shows an older picture";
    }
};

TEST_F(ViewPicture, EveryChangeOfTheSceneIsDrawn) {
    StartWith(example_path("vortex.vec"));
    CcorvaneView* view = View();
    struct Step {
        char const* name;
        std::function<void()> apply;
    };
    Step const steps[] = {
        {"opening the field", [] {}},
        {"First Streamline", [&] { Run(ID_FIRST_STREAMLINE); }},
        {"the queue layer", [&] { Run(ID_VIEW_PRIORITY_QUEUE); }},
        {"the biggest cavity layer", [&] { Run(ID_VIEW_BIGGEST_CAVITY); }},
        {"One Streamline", [&] { Run(ID_ONE_STREAMLINE); }},
        {"N Streamlines", [&] { Run(ID_N_STREAMLINES); }},
        {"the triangulation layer", [&] { Run(ID_VIEW_TRIANGULATION); }},
        {"Resume", [&] { Run(ID_RESUME); }},
        {"tapering", [&] { Run(ID_VIEW_TAPERING); }},
        {"antialiasing", [&] { Run(ID_VIEW_ANTIALIASING); }},
        {"a new line width",
         [&] {
             view->m_lineWidth = 1.0;
             view->update();
         }},
        {"a resize",
         [&] {
             Frame()->resize(Frame()->size() + QSize(37, -21));
             QCoreApplication::processEvents();
         }},
        {"the arrows layer", [&] { Run(ID_VIEW_ARROWS); }},
        {"Clear", [&] { Run(ID_CLEAR); }},
        {"Placement", [&] { Run(ID_PLACEMENT); }},
        {"another field of the same size", [&] { ASSERT_TRUE(Open(example_path("saddle.vec"))); }},
    };
    for (Step const& step : steps) {
        step.apply();
        ExpectCurrent(step.name);
    }
}

}  // namespace
}  // namespace corvane::testing
