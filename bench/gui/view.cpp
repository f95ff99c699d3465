// The desktop program under long work, timed on its real view: the step
// commands with their status texts, repaints of a large placement (with
// and without the colour bar), the info pane following the mouse, and a
// step through the frames of a time series.
//
// The placement is the turbulence example at a separating distance of
// 0.1 % of 512 (0.512): 6088 streamlines, 959,034 points. The series: 8
// frames of a 256 x 256 cellular field drifting in phase by 0.05 rad a
// frame, at the program's default distance (12 of 512 units), written with
// NumPy. Run under `xvfb-run -a -s "-screen 0 1280x1024x24"`; Mesa's
// software renderer draws, as it does in CI.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMouseEvent>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdlib>
#include <fstream>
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
    bool Open(std::string const& path) {
        bool const opened = m_app->OpenDocumentFile(QString::fromStdString(path)) != nullptr;
        QCoreApplication::processEvents();
        return opened;
    }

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

// Placement from a cleared document to the end, each time.
void time_placements(Session& s, benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        s.Run(ID_CLEAR);
        state.ResumeTiming();
        s.Run(ID_PLACEMENT);
    }
    state.counters["streamlines"] = static_cast<double>(s.Doc()->m_streamlinesEnd - s.Doc()->m_streamlinesBegin);
}

void BM_placement_command(benchmark::State& state) {
    Session& s = session();
    if (!s.Started()) return state.SkipWithError("the program did not start (no X server?)");
    time_placements(s, state);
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

// The series, written with NumPy into a temporary folder; "" when that fails.
std::string const& series_stack() {
    static QTemporaryDir const folder;
    static std::string const stack = [] {
        std::string const dir = folder.path().toStdString();
        std::ofstream(dir + "/write.py") << "import numpy as np, sys\n"
                                            "x = np.linspace(0, 8 * np.pi, 256); X, Y = np.meshgrid(x, x)\n"
                                            "u = np.array([np.sin(X + 0.05 * t) * np.cos(Y) for t in range(8)])\n"
                                            "v = np.array([-np.cos(X + 0.05 * t) * np.sin(Y) for t in range(8)])\n"
                                            "np.savez(sys.argv[1], u=u, v=v, x=x, y=x)\n";
        std::string const command = "/usr/bin/python3 " + dir + "/write.py " + dir + "/stack.npz";
        return std::system(command.c_str()) == 0 ? dir + "/stack.npz" : std::string();
    }();
    return stack;
}

// The session on the series at the default distance, placed or not, for
// the time of a benchmark; the turbulence example as before afterwards.
class OnSeries {
public:
    OnSeries(Session& s, bool placed) : m_s(s), m_distance(s.Doc()->m_separatingDistance) {
        m_open = !series_stack().empty() && s.Open(series_stack()) && s.Doc()->HasFrames();
        s.Doc()->m_separatingDistance = 12.0;
        if (m_open && placed) s.Run(ID_PLACEMENT);
    }
    ~OnSeries() {
        m_s.Open(corvane::testing::example_path("turbulence.vec"));
        m_s.Doc()->m_separatingDistance = m_distance;
    }
    bool Open() const { return m_open; }
    // The next frame, or back to frame 0 (untimed) at the end of the series.
    void Step(benchmark::State& state) {
        CcorvaneDoc* doc = m_s.Doc();
        if (doc->FrameIndex() + 1 == doc->FrameCount()) {
            state.PauseTiming();
            while (doc->FrameIndex() > 0) m_s.Run(ID_VIEW_PREVIOUS_FRAME);
            state.ResumeTiming();
        }
        m_s.Run(ID_VIEW_NEXT_FRAME);
    }

private:
    Session& m_s;
    double m_distance;
    bool m_open = false;
};

// Next frame: read, placed from the lines shown (range(0) = 1) or not, and shown.
void BM_next_frame(benchmark::State& state) {
    Session& s = session();
    if (!s.Started()) return state.SkipWithError("the program did not start (no X server?)");
    OnSeries series(s, state.range(0) != 0);
    if (!series.Open()) return state.SkipWithError("the series could not be written (no NumPy?)");
    for (auto _ : state) series.Step(state);
    state.counters["streamlines"] = static_cast<double>(s.Doc()->m_streamlinesEnd - s.Doc()->m_streamlinesBegin);
}

// Placement of a frame on its own: what a placed step compares with.
void BM_placement_of_a_frame(benchmark::State& state) {
    Session& s = session();
    if (!s.Started()) return state.SkipWithError("the program did not start (no X server?)");
    OnSeries series(s, false);
    if (!series.Open()) return state.SkipWithError("the series could not be written (no NumPy?)");
    time_placements(s, state);
}

BENCHMARK(BM_placement_command)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_resume_command)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_repaint_every_layer)->Arg(0)->Arg(1)->ArgName("tapering")->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_redraw_every_layer)->Arg(0)->Arg(1)->ArgName("tapering")->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_redraw_coloured)->Arg(0)->Arg(1)->ArgName("colour_bar")->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_pointer_info)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_next_frame)->Arg(1)->Arg(0)->ArgName("placed")->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_placement_of_a_frame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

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
