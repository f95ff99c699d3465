// The frames of a time series: which files open as one, Next frame and
// Previous frame with their keys and their greying, the frame pane of the
// status bar, each frame placed from the lines shown before as
// corvane-place places a series, and a frame that cannot be read.

#include <QLabel>
#include <QProcess>

#include <cmath>
#include <filesystem>

#include "app_fixture.h"
#include "support/data_files.h"

namespace corvane::testing {
namespace {

// Node for node, NaN (masked) where the other is NaN.
bool SameSamples(std::vector<Vector2> const& a, std::vector<Vector2> const& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t n = 0; n < a.size(); ++n)
        if (!(std::isnan(a[n].x) && std::isnan(b[n].x)) && (a[n].x != b[n].x || a[n].y != b[n].y)) return false;
    return true;
}

class Frames : public AppTest {
protected:
    std::string FramePane() const { return Frame()->GetStatusBar().GetFrameText().toStdString(); }
    bool FramePaneShown() const {
        auto* pane = Frame()->GetStatusBar().findChild<QLabel*>(QStringLiteral("frame pane"));
        return pane && pane->isVisible();
    }
    void SaveStl(std::string const& path) {
        CFileDialog::SetModalHook([path](QFileDialog& dialog) {
            dialog.selectFile(QString::fromStdString(path));
            static_cast<QDialog&>(dialog).accept();
        });
        Run(ID_SAVE_AS_STL);
    }
    // What the menu shows of the two commands, as the idle update sets it.
    std::pair<bool, bool> NextAndPrevious() {
        Frame()->RequestIdleUpdate();
        QCoreApplication::processEvents();
        return {Enabled(ID_VIEW_NEXT_FRAME), Enabled(ID_VIEW_PREVIOUS_FRAME)};
    }
};

// Each kind of series opens at its first frame, the classic status text
// naming the grid, and steps to its last and back, the menu items greyed at
// the ends; the frame pane says which frame shows, and its time where the
// file gives one.
TEST_F(Frames, EachKindOfSeriesStepsThroughItsFrames) {
    struct Case {
        char const* file;
        std::size_t frames;
        char const* loaded;
        bool last_differs;  // the last frame's field from the first's
        char const* time;   // the frames' time, "%1" standing for the value, or ""
    } const cases[] = {
        {"series_stack.npz", 3, "Vector field loaded.. 21 x 21  grid (NumPy .npz)", true, ""},
        {"series_stack.npy", 3, "Vector field loaded.. 21 x 21  grid (NumPy .npy)", true, ""},
        // time, an unlimited dimension, with its coordinate variable
        {"nc_classic.nc", 2, "Vector field loaded.. 5 x 3  grid (NetCDF)", true, "  time %1 days since 2000-01-01"},
        {"nc_classic_as_netcdf4.nc", 2, "Vector field loaded.. 5 x 3  grid (NetCDF)", true,
         "  time %1 days since 2000-01-01"},
        // time and depth, depth at 0, where both times hold the same values
        {"nc_netcdf4.nc", 2, "Vector field loaded.. 5 x 3  grid (NetCDF)", false, ""},
    };
    auto const pane = [](Case const& c, std::size_t k) {
        std::string text = "frame " + std::to_string(k) + " (" + std::to_string(c.frames) + " frames)" + c.time;
        if (std::size_t const at = text.find("%1"); at != std::string::npos) text.replace(at, 2, std::to_string(k));
        return text;
    };
    ASSERT_TRUE(Start());
    for (Case const& c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_TRUE(Open(data_file(c.file)));
        EXPECT_EQ(Status(), c.loaded);
        ASSERT_TRUE(Doc()->HasFrames());
        EXPECT_EQ(Doc()->FrameCount(), c.frames);
        EXPECT_EQ(Doc()->FrameIndex(), 0u);
        EXPECT_TRUE(FramePaneShown());
        EXPECT_EQ(FramePane(), pane(c, 0));
        EXPECT_EQ(NextAndPrevious(), std::make_pair(true, false));
        RegularGridField const* before = Doc()->m_field.get();
        std::vector<Vector2> const first = before->samples();
        for (std::size_t k = 1; k < c.frames; ++k) {
            Run(ID_VIEW_NEXT_FRAME);
            EXPECT_EQ(Doc()->FrameIndex(), k);
            EXPECT_EQ(FramePane(), pane(c, k));
        }
        EXPECT_EQ(SameSamples(Doc()->m_field->samples(), first), !c.last_differs);
        EXPECT_EQ(NextAndPrevious(), std::make_pair(false, true));
        Run(ID_VIEW_NEXT_FRAME);  // at the end: nothing
        EXPECT_EQ(Doc()->FrameIndex(), c.frames - 1);
        for (std::size_t k = c.frames - 1; k > 0; --k) Run(ID_VIEW_PREVIOUS_FRAME);
        EXPECT_EQ(Doc()->FrameIndex(), 0u);
        EXPECT_EQ(NextAndPrevious(), std::make_pair(true, false));
        EXPECT_TRUE(SameSamples(Doc()->m_field->samples(), first));
        // Without a placement a frame shows without one.
        EXPECT_EQ(Streamlines(), 0u);
    }
    EXPECT_TRUE(messages.empty()) << messages.front();
}

// A single field, of any format, is no series: both items greyed, no frame
// pane; a series opened before leaves none behind.
TEST_F(Frames, ASingleFieldHasNoFrames) {
    ASSERT_TRUE(Start());
    EXPECT_EQ(NextAndPrevious(), std::make_pair(false, false));
    ASSERT_TRUE(Open(data_file("series_stack.npz")));
    for (std::string const& single :
         {field, data_file("common_field.npz"), data_file("series_frame_1.npz"), data_file("common_field.nc")}) {
        SCOPED_TRACE(single);
        ASSERT_TRUE(Open(single));
        EXPECT_FALSE(Doc()->HasFrames());
        EXPECT_EQ(NextAndPrevious(), std::make_pair(false, false));
        EXPECT_FALSE(FramePaneShown());
        EXPECT_EQ(FramePane(), "");
        Run(ID_VIEW_NEXT_FRAME);
        EXPECT_EQ(Doc()->FrameIndex(), 0u);
    }
    EXPECT_TRUE(messages.empty()) << messages.front();
}

// A stack of one frame, (1, 3, 3, 2) in a .npy written here, opens as the
// single field it holds.
TEST_F(Frames, AStackOfOneFrameIsASingleField) {
    std::string header = "{'descr': '<f8', 'fortran_order': False, 'shape': (1, 3, 3, 2), }";
    // The magic, version and length (10 bytes) and the header end on a multiple of 64.
    header.append((64 - (10 + header.size() + 1) % 64) % 64, ' ');
    header += '\n';
    std::string npy = std::string("\x93NUMPY\x01\x00", 8) + static_cast<char>(header.size()) + '\0' + header;
    for (int n = 0; n < 9; ++n) {
        double const uv[2] = {1.0, 0.5};
        npy.append(reinterpret_cast<char const*>(uv), sizeof uv);
    }
    std::string const path = dir.file("one.npy");
    write_file(path, npy);
    StartWith(path);
    EXPECT_EQ(Status(), "Vector field loaded.. 3 x 3  grid (NumPy .npy)");
    EXPECT_FALSE(Doc()->HasFrames());
    EXPECT_FALSE(FramePaneShown());
    EXPECT_TRUE(messages.empty()) << messages.front();
}

// Page Down and Page Up turn the frames wherever the focus is in the window.
TEST_F(Frames, PageDownAndPageUpTurnTheFrames) {
    StartWith(data_file("series_stack.npz"));
    Activate();
    PressKey(Qt::Key_PageDown);
    PressKey(Qt::Key_PageDown);
    EXPECT_EQ(Doc()->FrameIndex(), 2u);
    PressKey(Qt::Key_PageUp);
    EXPECT_EQ(Doc()->FrameIndex(), 1u);
    EXPECT_EQ(Action(ID_VIEW_NEXT_FRAME)->text(), QStringLiteral("Next frame\tPgDown"));
    EXPECT_EQ(Action(ID_VIEW_PREVIOUS_FRAME)->text(), QStringLiteral("Previous frame\tPgUp"));
}

// Placed at frame 0 with the program's defaults, each next frame is placed
// from the lines before as `corvane-place --frames 0` places the series with
// its own defaults (the same: 12 domain units, each mode's ratio, steps of
// 1): the placement files are the same to the byte. In the even mode too.
TEST_F(Frames, StepsPlaceAsTheCommandLinePlacesTheSeries) {
    std::string const stack = data_file("series_stack.npz");
    for (bool const even : {false, true}) {
        SCOPED_TRACE(even ? "even" : "classic");
        StartWith(stack);
        if (even) Run(ID_EVEN_PLACEMENT);
        Run(ID_PLACEMENT);
        std::string const mode = even ? "even" : "classic";
        for (int k = 0; k < 3; ++k) {
            if (k > 0) Run(ID_VIEW_NEXT_FRAME);
            ASSERT_EQ(Doc()->FrameIndex(), static_cast<std::size_t>(k));
            EXPECT_GT(Streamlines(), 0u);
            EXPECT_EQ(Status().rfind("Placement...done (", 0), 0u) << Status();
            EXPECT_FALSE(Enabled(ID_PLACEMENT));
            SaveStl(dir.file("desktop " + mode + std::to_string(k) + ".txt"));
        }
        QProcess place;
        place.start(QStringLiteral(CORVANE_PLACE_BINARY),
                    {QString::fromStdString(stack), QStringLiteral("--frames"), QStringLiteral("0"),
                     QStringLiteral("--quiet"), QStringLiteral("--mode"), QString::fromStdString(mode),
                     QStringLiteral("--stl"), QString::fromStdString(dir.file("cli " + mode + "%d.txt"))});
        ASSERT_TRUE(place.waitForFinished(60000));
        ASSERT_EQ(place.exitCode(), 0) << place.readAllStandardError().toStdString();
        for (int k = 0; k < 3; ++k) {
            std::string const desktop = read_file(dir.file("desktop " + mode + std::to_string(k) + ".txt"));
            ASSERT_FALSE(desktop.empty());
            EXPECT_TRUE(desktop == read_file(dir.file("cli " + mode + std::to_string(k) + ".txt"))) << "frame " << k;
        }
        // Back to frame 1, placed from frame 2's lines: a placement again.
        Run(ID_VIEW_PREVIOUS_FRAME);
        EXPECT_EQ(Doc()->FrameIndex(), 1u);
        EXPECT_GT(Streamlines(), 0u);
        // Cleared, the next frame shows without lines.
        Run(ID_CLEAR);
        Run(ID_VIEW_NEXT_FRAME);
        EXPECT_EQ(Streamlines(), 0u);
        EXPECT_TRUE(Enabled(ID_PLACEMENT));
        app.reset();
    }
    EXPECT_TRUE(messages.empty()) << messages.front();
}

// Coloured by magnitude, the view follows the frame shown: the info pane
// gives, over each point, what it gives there over the frame's own file.
TEST_F(Frames, TheViewShowsTheMagnitudesOfTheFrameShown) {
    auto infoAt = [&](QPointF at) {
        QMouseEvent move(QEvent::MouseMove, at, View()->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(View(), &move);
        return Frame()->GetStatusBar().GetInfoText().toStdString();
    };
    QPointF const points[] = {{100, 100}, {150, 220}, {260, 130}};
    StartWith(data_file("series_stack.npz"));
    QSize const extra = Frame()->size() - View()->size();
    Frame()->resize(extra + QSize(600, 500));
    QCoreApplication::processEvents();
    ASSERT_EQ(View()->size(), QSize(600, 500));
    Run(ID_VIEW_COLOUR_BY_MAGNITUDE);
    std::vector<std::string> stepped;
    for (int k = 0; k < 3; ++k) {
        if (k > 0) Run(ID_VIEW_NEXT_FRAME);
        for (QPointF const at : points) stepped.push_back(infoAt(at));
    }
    std::vector<std::string> alone;
    for (int k = 0; k < 3; ++k) {
        ASSERT_TRUE(Open(data_file("series_frame_" + std::to_string(k) + ".npz")));
        for (QPointF const at : points) alone.push_back(infoAt(at));
    }
    EXPECT_EQ(stepped, alone);
    EXPECT_NE(stepped[0], stepped[3]);
    EXPECT_NE(stepped[0].find("|v|"), std::string::npos) << stepped[0];
}

// A placement begun step by step seeds the next frame too, which is placed
// whole.
TEST_F(Frames, APlacementBegunStepByStepPlacesTheNextFrameWhole) {
    StartWith(data_file("series_stack.npz"));
    // The middle of the stack's domain, where the first seed lies, is land.
    Run(ID_FIRST_STREAMLINE);
    Run(ID_N_STREAMLINES);
    ASSERT_FALSE(Doc()->m_placementFinished);
    std::size_t const begun = Streamlines();
    ASSERT_GT(begun, 0u);
    Run(ID_VIEW_NEXT_FRAME);
    EXPECT_GT(Streamlines(), begun);
    EXPECT_TRUE(Doc()->m_placementFinished);
    EXPECT_FALSE(Enabled(ID_RESUME));
    EXPECT_TRUE(messages.empty()) << messages.front();
}

// A frame that cannot be read (the file replaced by a damaged one since it
// was opened) is named with its file in a message box; the frame shown and
// its placement stay as they were.
TEST_F(Frames, AnUnreadableFrameLeavesTheFrameShown) {
    std::string const stack = dir.file("stack.npz");
    std::filesystem::copy_file(data_file("series_stack.npz"), stack);
    StartWith(stack);
    Run(ID_PLACEMENT);
    std::size_t const lines = Streamlines();
    RegularGridField const* shown = Doc()->m_field.get();
    write_file(stack, "not a zip archive");
    Run(ID_VIEW_NEXT_FRAME);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].rfind("Cannot read frame 1 of '" + stack + "':\n" + stack, 0), 0u) << messages[0];
    EXPECT_EQ(Doc()->FrameIndex(), 0u);
    EXPECT_EQ(Doc()->m_field.get(), shown);
    EXPECT_EQ(Streamlines(), lines);
    EXPECT_EQ(FramePane(), "frame 0 (3 frames)");
    EXPECT_EQ(NextAndPrevious(), std::make_pair(true, false));
}

}  // namespace
}  // namespace corvane::testing
