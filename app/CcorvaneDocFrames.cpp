// The frames of a time series: which files open as one, and Next frame and
// Previous frame, each frame placed from the lines of the frame shown before.

#include <QFile>

#include <ctime>
#include <iostream>

#include "app/CcorvaneDoc.h"
#include "app/out_of_memory.h"
#include "app/resource.h"
#include "frame/control_bars.h"
#include "frame/frame_wnd.h"
#include "frame/message_box.h"
#include "frame/win_app.h"

namespace {

// The NetCDF dimension a series runs along: CF's name for time.
constexpr char const* netcdf_time_dimension = "time";

// Frame 0 of `path` read as a series along `dimension` ("" for a stack's
// leading axis), with the series; no series when the file holds none of two
// frames or more.
CcorvaneDoc::OpenedField FirstFrame(std::string const& path, std::string const& dimension) {
    auto frames =
        std::make_unique<corvane::series::FrameSource>(corvane::series::FrameSource::along_axis(path, {}, dimension));
    corvane::series::FrameSource::Opened opened = frames->open();
    CcorvaneDoc::OpenedField result;
    if (!opened) return result;
    result.read.field = std::move(opened.first.field);
    result.read.format = opened.first.format;
    result.read.description = opened.first.description;
    result.read.series_length = opened.first.series_length;
    result.read.series_coordinate = opened.first.series_coordinate;
    if (frames->count() >= 2) result.frames = std::move(frames);
    return result;
}

}  // namespace

// A stacked .npy or .npz fails as a single field, and a NetCDF file with a
// time dimension reads as its first entry: the one is tried as a stack once
// the single field fails, the other as a series once it reads. A file that
// is neither reads, or is refused, as a single field, and a damaged file
// costs one attempt, as it always did.
CcorvaneDoc::OpenedField CcorvaneDoc::ReadFieldOrSeries(std::string const& path) {
    std::string const format = corvane::formats::format_for(path, {});
    OpenedField single;
    single.read = corvane::formats::read_field(path);
    if (single.read && format == "nc") {
        OpenedField series = FirstFrame(path, netcdf_time_dimension);
        if (series.frames) return series;
    }
    if (single.read || (format != "npy" && format != "npz")) return single;
    OpenedField stack = FirstFrame(path, "");
    return stack.read ? std::move(stack) : std::move(single);
}

void CcorvaneDoc::ShowFrameStatus() {
    CFrameWnd* frame = AfxGetMainWnd();
    auto* statusBar = frame ? dynamic_cast<CStatusBar*>(frame->GetControlBar(AFX_IDW_STATUS_BAR)) : nullptr;
    if (!statusBar) return;
    if (!m_frames) {
        statusBar->SetFrameText({});
        return;
    }
    // Counted from 0, as corvane-place counts the frames and names their
    // files; then the frame's time as its file gives it.
    QString text = QStringLiteral("frame %1 (%2 frames)").arg(m_frameIndex).arg(m_frames->count());
    if (m_frameTime) {
        corvane::formats::QuantityLabel const& time = m_fieldDescription.time;
        text += QStringLiteral("  %1 %2").arg(QString::fromStdString(time.name)).arg(*m_frameTime, 0, 'g', 10);
        if (!time.units.empty()) text += QStringLiteral(" ") + QString::fromStdString(time.units);
    }
    statusBar->SetFrameText(text);
}

void CcorvaneDoc::GoToFrame(std::size_t k) {
    if (!m_frames || k >= m_frames->count() || !m_integrator) return;
    QString const path = QString::fromStdString(m_frames->path_of(k));
    BeginWaitCursor();
    // Read and placed before anything is replaced: a frame that fails
    // leaves the frame shown, and its placement, as they were.
    corvane::run::FieldInput read;
    if (!RunUnlessOutOfMemory([&] { read = m_frames->read(k); }, [&] { read = {}; },
                              QStringLiteral("read frame %1 of '%2'").arg(k).arg(path),
                              QStringLiteral("The frame shown is kept."))) {
        EndWaitCursor();
        return;
    }
    if (!read) {
        EndWaitCursor();
        AfxMessageBox(QStringLiteral("Cannot read frame %1 of '%2':\n%3")
                          .arg(k)
                          .arg(path, QString::fromStdString(
                                         corvane::formats::read_error_text(read.error, reading_option_names))));
        return;
    }
    bool const coherent = m_placement != nullptr;
    std::unique_ptr<corvane::StreamlinePlacement> placement;
    std::clock_t const t0 = std::clock();
    if (coherent) {
        ShowStatus("Placement...");
        // A placement of the user's own starts the lines' identities anew.
        if (!m_placedFromFrames) {
            m_coherence.restart();
            m_coherence.record(m_placement->streamlines(), m_placement->seed_origins());
        }
        corvane::PlacementSettings settings = m_coherence.next_parameters(CurrentParameters()).settings();
        settings.log = &std::cout;
        if (!RunUnlessOutOfMemory(
                [&] {
                    placement = std::make_unique<corvane::StreamlinePlacement>(*read.field, *m_integrator, settings);
                },
                [&] { placement.reset(); }, QStringLiteral("place frame %1 of '%2'").arg(k).arg(path),
                QStringLiteral("The frame shown is kept."))) {
            EndWaitCursor();
            ShowPlacementDone();
            return;
        }
        m_coherence.record(placement->streamlines(), placement->seed_origins());
    }
    double const seconds = static_cast<double>(std::clock() - t0) / CLOCKS_PER_SEC;

    m_placement.reset();
    m_streamlinesBegin = m_streamlinesEnd = RangePosition{};
    m_field = std::move(read.field);
    m_frameIndex = k;
    m_frameTime = read.series_coordinate;
    ComputeArrows();
    m_placement = std::move(placement);
    m_placedFromFrames = coherent;
    m_placementStarted = m_placementFinished = coherent;
    if (coherent) RefreshStreamlineRange();
    EndWaitCursor();
    if (!coherent) ShowStatus("%s", "");
    else if (m_placement->mode() == corvane::PlacementMode::even)
        ShowStatus("Placement...done (%g s, even placement)", seconds);
    else ShowStatus("Placement...done (%g s)", seconds);
    ShowFrameStatus();
    UpdateAllViews(nullptr, HINT_FRAME_SHOWN);
}

void CcorvaneDoc::OnNextFrame() { GoToFrame(m_frameIndex + 1); }

void CcorvaneDoc::OnPreviousFrame() {
    if (m_frameIndex > 0) GoToFrame(m_frameIndex - 1);
}

void CcorvaneDoc::OnUpdateNextFrame(CCmdUI* pCmdUI) {
    pCmdUI->Enable(m_frames && m_fieldLoaded && m_frameIndex + 1 < m_frames->count());
}

void CcorvaneDoc::OnUpdatePreviousFrame(CCmdUI* pCmdUI) {
    pCmdUI->Enable(m_frames && m_fieldLoaded && m_frameIndex > 0);
}
