// The desktop program's step through a time series, on its real view: Next
// frame reading a frame of a stacked .npz and placing it from the lines
// shown (read + coherent placement), against the same step without a
// placement (the read alone) and a whole placement of one frame on its own.
//
// The series: 8 frames of a 256 x 256 cellular field drifting in phase by
// 0.05 rad a frame, at the program's default separating distance (12 of
// 512 units). Run under `xvfb-run -a -s "-screen 0 1280x1024x24"`.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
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

namespace {

constexpr int frames = 8;
constexpr int side = 256;

// The stack, written with NumPy into `folder`; "" when that fails.
std::string write_stack(QTemporaryDir const& folder) {
    std::string const dir = folder.path().toStdString();
    std::string const script = dir + "/write.py";
    std::ofstream(script) << "import numpy as np, sys\n"
                             "n, nt = "
                          << side << ", " << frames
                          << "\n"
                             "x = np.linspace(0, 8 * np.pi, n); X, Y = np.meshgrid(x, x)\n"
                             "u = np.array([np.sin(X + 0.05 * t) * np.cos(Y) for t in range(nt)])\n"
                             "v = np.array([-np.cos(X + 0.05 * t) * np.sin(Y) for t in range(nt)])\n"
                             "np.savez(sys.argv[1], u=u, v=v, x=x, y=x)\n";
    std::string const stack = dir + "/stack.npz";
    std::string const command = "/usr/bin/python3 " + script + " " + stack;
    return std::system(command.c_str()) == 0 ? stack : std::string();
}

// The application as the program starts it, on the stack, with a view of
// 1000 x 800 pixels.
class Session {
public:
    Session() {
        std::string const stack = write_stack(m_folder);
        if (stack.empty()) return;
        QSettings(QStringLiteral("Local AppWizard-Generated Applications"), QStringLiteral("corvane")).clear();
        m_app = std::make_unique<CcorvaneApp>(QStringList{QStringLiteral("corvane"), QString::fromStdString(stack)});
        if (!m_app->InitInstance()) return;
        QCoreApplication::processEvents();
        QSize const extra = Frame()->size() - View()->size();
        Frame()->resize(extra + QSize(1000, 800));
        QCoreApplication::processEvents();
    }
    bool Started() const { return AfxGetMainWnd() != nullptr && Doc()->HasFrames(); }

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
    // The next frame, or back to frame 0 (untimed) at the end of the series.
    void Step(benchmark::State& state) {
        if (Doc()->FrameIndex() + 1 == Doc()->FrameCount()) {
            state.PauseTiming();
            while (Doc()->FrameIndex() > 0) Run(ID_VIEW_PREVIOUS_FRAME);
            state.ResumeTiming();
        }
        Run(ID_VIEW_NEXT_FRAME);
    }

private:
    QTemporaryDir m_folder;
    std::unique_ptr<CcorvaneApp> m_app;
    std::ostringstream m_log;  // the placement's progress log, kept off the report
};

Session& session() {
    static Session* const s = new Session;  // kept to the end: the view's context goes with the process
    return *s;
}

std::size_t streamlines(Session const& s) {
    return static_cast<std::size_t>(s.Doc()->m_streamlinesEnd - s.Doc()->m_streamlinesBegin);
}

// Next frame with the frame before placed: read, placed from its lines, shown.
void BM_next_frame_placed(benchmark::State& state) {
    Session& s = session();
    if (!s.Started()) return state.SkipWithError("the program did not start (no X server, or no NumPy?)");
    s.Run(ID_CLEAR);
    s.Run(ID_PLACEMENT);
    for (auto _ : state) s.Step(state);
    state.counters["streamlines"] = static_cast<double>(streamlines(s));
}

// Next frame without a placement: read and shown.
void BM_next_frame_unplaced(benchmark::State& state) {
    Session& s = session();
    if (!s.Started()) return state.SkipWithError("the program did not start (no X server, or no NumPy?)");
    s.Run(ID_CLEAR);
    for (auto _ : state) s.Step(state);
}

// Placement of the frame shown, on its own: what a coherent step adds to.
void BM_placement_of_a_frame(benchmark::State& state) {
    Session& s = session();
    if (!s.Started()) return state.SkipWithError("the program did not start (no X server, or no NumPy?)");
    for (auto _ : state) {
        state.PauseTiming();
        s.Run(ID_CLEAR);
        state.ResumeTiming();
        s.Run(ID_PLACEMENT);
    }
    state.counters["streamlines"] = static_cast<double>(streamlines(s));
}

BENCHMARK(BM_next_frame_placed)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_next_frame_unplaced)->Unit(benchmark::kMillisecond)->MinTime(1.0);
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
