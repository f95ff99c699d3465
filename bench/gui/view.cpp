// The desktop program under long work, timed on its real view: the step
// commands with their status texts, repaints of a large placement (with
// and without the colour bar), and the info pane following the mouse.
//
// The placement is the turbulence example at a separating distance of
// 0.1 % of 512 (0.512): 6088 streamlines, 959,034 points. Run under
// `xvfb-run -a -s "-screen 0 1280x1024x24"`; Mesa's software renderer
// draws, as it does in CI.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMouseEvent>
#include <QSettings>
#include <QTemporaryDir>

#include <iostream>
#include <memory>
#include <sstream>
#include <string>

#include "app/CMainFrame.h"
#include "app/CcorvaneApp.h"
#include "app/CcorvaneDoc.h"
#include "app/resource.h"
#include "display/CcorvaneView.h"
#include "gui/private_user_folders.h"
#include "support/examples.h"

namespace {

constexpr double smallest_distance = 0.512;  // 0.1 % of 512

// The application as the program starts it, on the turbulence example, with
// a view of 1000 x 800 pixels.
class Session {
public:
    Session() {
        QSettings(QStringLiteral("Local AppWizard-Generated Applications"), QStringLiteral("corvane")).clear();
        m_app = std::make_unique<CcorvaneApp>(QStringList{
            QStringLiteral("corvane"), QString::fromStdString(corvane::testing::example_path("turbulence.vec"))});
        if (!m_app->InitInstance()) return;
        QCoreApplication::processEvents();
        QSize const extra = Frame()->size() - View()->size();
        Frame()->resize(extra + QSize(1000, 800));
        QCoreApplication::processEvents();
        Doc()->m_separatingDistance = smallest_distance;
    }
    bool Started() const { return AfxGetMainWnd() != nullptr; }

    CMainFrame* Frame() const { return static_cast<CMainFrame*>(AfxGetMainWnd()); }
    CcorvaneView* View() const { return static_cast<CcorvaneView*>(Frame()->GetActiveView()); }
    CcorvaneDoc* Doc() const { return View()->GetDocument(); }

    // A command as the menu gives it, and the repaint that follows it.
    void Run(UINT id) {
        std::streambuf* const saved = std::cout.rdbuf(m_log.rdbuf());
        Frame()->OnCommand(id);
        QCoreApplication::processEvents();
        std::cout.rdbuf(saved);
        m_log.str({});
    }

private:
    std::unique_ptr<CcorvaneApp> m_app;
    std::ostringstream m_log;  // the placement's progress log, kept off the report
};

Session& session() {
    static Session* const s = new Session;  // kept to the end: the view's context goes with the process
    return *s;
}

// Placement from a cleared document to the end.
void BM_placement_command(benchmark::State& state) {
    Session& s = session();
    if (!s.Started()) return state.SkipWithError("the program did not start (no X server?)");
    for (auto _ : state) {
        state.PauseTiming();
        s.Run(ID_CLEAR);
        state.ResumeTiming();
        s.Run(ID_PLACEMENT);
    }
    state.counters["streamlines"] = static_cast<double>(s.Doc()->m_streamlinesEnd - s.Doc()->m_streamlinesBegin);
}

// Resume from the first streamline to the end: one step and two status
// texts per streamline.
void BM_resume_command(benchmark::State& state) {
    Session& s = session();
    if (!s.Started()) return state.SkipWithError("the program did not start (no X server?)");
    for (auto _ : state) {
        state.PauseTiming();
        s.Run(ID_CLEAR);
        s.Run(ID_FIRST_STREAMLINE);
        state.ResumeTiming();
        s.Run(ID_RESUME);
    }
    state.counters["streamlines"] = static_cast<double>(s.Doc()->m_streamlinesEnd - s.Doc()->m_streamlinesBegin);
}

// The finished placement with every layer on (arrows, triangulation,
// streamlines, queue, biggest cavity), plain or tapered.
CcorvaneView* every_layer_on(Session& s, bool tapering) {
    s.Run(ID_CLEAR);
    s.Run(ID_PLACEMENT);
    CcorvaneView* view = s.View();
    view->m_showTriangulation = view->m_showQueue = view->m_showBiggestCavity = true;
    view->m_showArrows = view->m_showStreamlines = true;
    view->m_tapering = tapering;
    return view;
}

void every_layer_off(CcorvaneView* view) {
    view->m_showTriangulation = view->m_showQueue = view->m_showBiggestCavity = false;
    view->m_tapering = false;
}

// One repaint of that scene (an exposed window, a closed menu), read back so
// that the software renderer has finished it.
void BM_repaint_every_layer(benchmark::State& state) {
    Session& s = session();
    if (!s.Started()) return state.SkipWithError("the program did not start (no X server?)");
    CcorvaneView* view = every_layer_on(s, state.range(0) != 0);
    for (auto _ : state) {
        QImage const picture = view->grabFramebuffer();
        benchmark::DoNotOptimize(picture.constBits());
    }
    every_layer_off(view);
}

// The same scene drawn anew, as after a change of the placement, a layer or
// the size: the cost of the drawing itself.
void BM_redraw_every_layer(benchmark::State& state) {
    Session& s = session();
    if (!s.Started()) return state.SkipWithError("the program did not start (no X server?)");
    CcorvaneView* view = every_layer_on(s, state.range(0) != 0);
    for (auto _ : state) {
        view->m_picture.Invalidate();
        QImage const picture = view->grabFramebuffer();
        benchmark::DoNotOptimize(picture.constBits());
    }
    every_layer_off(view);
}

// The streamlines coloured by magnitude drawn anew, without and with the
// colour bar beside them: what the bar adds to a redraw.
void BM_redraw_coloured(benchmark::State& state) {
    Session& s = session();
    if (!s.Started()) return state.SkipWithError("the program did not start (no X server?)");
    s.Run(ID_CLEAR);
    s.Run(ID_PLACEMENT);
    CcorvaneView* view = s.View();
    view->m_colourByMagnitude = true;
    view->m_showColourBar = state.range(0) != 0;
    for (auto _ : state) {
        view->m_picture.Invalidate();
        QImage const picture = view->grabFramebuffer();
        benchmark::DoNotOptimize(picture.constBits());
    }
    view->m_colourByMagnitude = false;
    view->m_showColourBar = true;
}

// A mouse move over the zoomed picture: the info pane's text (position and
// magnitude) and the status bar's repaint that it asks for.
void BM_pointer_info(benchmark::State& state) {
    Session& s = session();
    if (!s.Started()) return state.SkipWithError("the program did not start (no X server?)");
    CcorvaneView* view = s.View();
    s.Run(ID_VIEW_ZOOM_IN);
    QPointF const centre(view->width() / 2.0, view->height() / 2.0);
    int step = 0;
    for (auto _ : state) {
        QPointF const at = centre + QPointF(step % 50, step % 30);
        ++step;
        QMouseEvent move(QEvent::MouseMove, at, view->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view, &move);
        QCoreApplication::processEvents();
    }
    s.Run(ID_VIEW_FIT);
}

BENCHMARK(BM_placement_command)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_resume_command)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_repaint_every_layer)->Arg(0)->Arg(1)->ArgName("tapering")->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_redraw_every_layer)->Arg(0)->Arg(1)->ArgName("tapering")->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_redraw_coloured)->Arg(0)->Arg(1)->ArgName("colour_bar")->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_pointer_info)->Unit(benchmark::kMicrosecond);

}  // namespace

// The user's folders go to a temporary folder: the program registers its
// file type there at every start.
int main(int argc, char** argv) {
    QTemporaryDir const home;
    if (!corvane::testing::move_user_folders_into(home)) return 1;
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
