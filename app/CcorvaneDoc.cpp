/*
 * Holds one vector field and grows one placement of streamlines in it, driven by menu commands.
 * OnOpenDocument reads the field, then builds the arrows grid and the integrator; OnPlacement
 * computes a whole placement at once, while OnFirstStreamline starts one that PlaceOneStreamline
 * extends step by step. The flags m_fieldLoaded, m_placementStarted and m_placementFinished carry
 * this state to the OnUpdate handlers. Two iterators mark the placement's streamlines and must be
 * refreshed after each growth. Reading, placing and saving go through RunUnlessOutOfMemory, with
 * ClearPlacement as the way back when placing fails.
 */
#include "app/CcorvaneDoc.h"

#include <QFile>

#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <iostream>
#include <string>
#include <vector>

#include "app/OptionDialog.h"
#include "app/out_of_memory.h"
#include "app/resource.h"
#include "display/figure_layers.h"
#include "export/data_coordinates.h"
#include "field/domain_units.h"
#include "formats/read_field.h"
#include "frame/control_bars.h"
#include "frame/file_dialog.h"
#include "frame/frame_wnd.h"
#include "frame/message_box.h"
#include "frame/win_app.h"

CcorvaneDoc::CcorvaneDoc() {
    ON_COMMAND(ID_PLACEMENT, &CcorvaneDoc::OnPlacement);
    ON_COMMAND(ID_FIRST_STREAMLINE, &CcorvaneDoc::OnFirstStreamline);
    ON_COMMAND(ID_ONE_STREAMLINE, &CcorvaneDoc::OnOneStreamline);
    ON_COMMAND(ID_N_STREAMLINES, &CcorvaneDoc::OnNStreamlines);
    ON_COMMAND(ID_RESUME, &CcorvaneDoc::OnResume);
    ON_COMMAND(ID_SAVE_AS_STL, &CcorvaneDoc::OnSaveAsStl);
    ON_COMMAND(ID_SAVE_AS_EPS_WITH_TAPERING, &CcorvaneDoc::OnSaveAsEpsWithTapering);
    ON_COMMAND(ID_SAVE_AS_EPS_WITHOUT_TAPERING, &CcorvaneDoc::OnSaveAsEpsWithoutTapering);
    ON_COMMAND(ID_CLEAR, &CcorvaneDoc::OnClear);
    ON_COMMAND(ID_OPTIONS, &CcorvaneDoc::OnOptions);
    ON_UPDATE_COMMAND_UI(ID_PLACEMENT, &CcorvaneDoc::OnUpdatePlacement);
    ON_UPDATE_COMMAND_UI(ID_FIRST_STREAMLINE, &CcorvaneDoc::OnUpdateFirstStreamline);
    ON_UPDATE_COMMAND_UI(ID_ONE_STREAMLINE, &CcorvaneDoc::OnUpdateOneStreamline);
    ON_UPDATE_COMMAND_UI(ID_N_STREAMLINES, &CcorvaneDoc::OnUpdateNStreamlines);
    ON_UPDATE_COMMAND_UI(ID_RESUME, &CcorvaneDoc::OnUpdateResume);
    ON_UPDATE_COMMAND_UI(ID_SAVE_AS_STL, &CcorvaneDoc::OnUpdateSaveAsStl);
    ON_UPDATE_COMMAND_UI(ID_SAVE_AS_EPS_WITH_TAPERING, &CcorvaneDoc::OnUpdateSaveAsEpsWithTapering);
    ON_UPDATE_COMMAND_UI(ID_SAVE_AS_EPS_WITHOUT_TAPERING, &CcorvaneDoc::OnUpdateSaveAsEpsWithoutTapering);
    ON_UPDATE_COMMAND_UI(ID_CLEAR, &CcorvaneDoc::OnUpdateClear);
    ON_UPDATE_COMMAND_UI(ID_OPTIONS, &CcorvaneDoc::OnUpdateOptions);
    RegisterExtendedCommands();
}

// ClearPlacement notifies the views, so it runs while the field, the integrator and the arrows
// still exist.
CcorvaneDoc::~CcorvaneDoc() {
    ClearPlacement();
    m_integrator.reset();
    m_field.reset();
    m_arrows.clear();
}

bool CcorvaneDoc::OnNewDocument() { return CDocument::OnNewDocument(); }

bool CcorvaneDoc::OnOpenDocument(QString const& path) {
    if (!CDocument::OnOpenDocument(path)) return false;

    // Read before anything is cleared: a file the reader refuses must not
    // cost the user the field and placement on screen.
    corvane::formats::FieldReadResult read;
    if (!RunUnlessOutOfMemory([&] { read = corvane::formats::read_field(QFile::encodeName(path).toStdString()); },
                              [&] { read = {}; }, QStringLiteral("read '%1'").arg(path),
                              QStringLiteral("The document is unchanged.")))
        return false;
    if (!read) {
        AfxMessageBox(QString::fromStdString(read.error));
        return false;
    }

    // From here on the new file is accepted. The order matters: the placement goes first, then the
    // integrator, then the field they were used with.
    ClearPlacement();
    m_integrator.reset();
    m_field = std::move(read.field);
    m_domainWidth = m_field->width();
    m_domainHeight = m_field->height();
    m_maskedCells = FindMaskedCells(*m_field);
    m_magnitudeColouring.reset();
    // Samples the new field over its width and height, so it follows their assignment.
    ComputeArrows();
    m_integrator = std::make_unique<corvane::StreamlineIntegrator>(m_integrationStep);
    m_fieldLoaded = true;
    // A .vec keeps its classic status; other formats are named after the grid.
    if (read.format == "vec")
        ShowStatus("Vector field loaded.. %d x %d  grid ", m_field->x_samples(), m_field->y_samples());
    else
        ShowStatus("Vector field loaded.. %d x %d  grid (%s)", m_field->x_samples(), m_field->y_samples(),
                   std::string(corvane::formats::format_description(read.format)).c_str());
    UpdateAllViews(nullptr, HINT_FIELD_OPENED);
    return true;
}

// Drops the placement but keeps the field. The iterators pointed into the placement, so they are
// set back to an equal pair, an empty range, before the views are told to redraw.
void CcorvaneDoc::ClearPlacement() {
    m_placement.reset();
    m_streamlinesBegin = m_streamlinesEnd = RangePosition{};
    // The flag goes off only when field and integrator are both gone; clearing a placement in an
    // open field leaves it on, so a new placement can be started.
    if (!m_field && !m_integrator) m_fieldLoaded = false;
    m_placementFinished = false;
    m_placementStarted = false;
    ShowStatus("%s", "");
    UpdateAllViews(nullptr);
}

// Splits the unit square into n by n cells and puts an arrow's tail at the centre of each. With n
// = 16 a cell is 0.0625 wide and half of it 0.03125; in a 512 by 512 domain the first centre is
// sampled at (16, 16), and a direction of (1, 0) puts the head at 0.059375, just short of the
// cell's edge at 0.0625. Without a field the old arrows stay; an n of zero or less leaves none.
void CcorvaneDoc::ComputeArrows() {
    if (!m_field) return;
    m_arrows.clear();
    int const n = m_vectorFrameSize;
    double const cell = 1.0 / n;
    double const half = cell * 0.5;
    m_arrowSize = half - half * 0.1;
    if (n <= 0) return;
    m_arrows.reserve(static_cast<std::size_t>(n) * static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            double const u = i * cell + half;
            double const v = j * cell + half;
            corvane::Point2 const at{u * m_domainWidth, v * m_domainHeight};
            // No arrow where the data is masked.
            if (m_field->is_in_masked_cell(at)) continue;
            corvane::Vector2 const d = m_field->direction_at(at);
            m_arrows.push_back({{u, v}, {u + m_arrowSize * d.x, v + m_arrowSize * d.y}});
        }
    }
}

// Text beyond 255 characters is cut off by vsnprintf, which still ends it with a zero. Without a
// main window, or when the control bar is not a CStatusBar, nothing is shown.
void CcorvaneDoc::ShowStatus(char const* format, ...) {
    CFrameWnd* frame = AfxGetMainWnd();
    if (!frame) return;
    auto* statusBar = dynamic_cast<CStatusBar*>(frame->GetControlBar(AFX_IDW_STATUS_BAR));
    char buffer[256];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(buffer, sizeof buffer, format, arguments);
    va_end(arguments);
    if (statusBar) statusBar->SetPaneText(0, QString::fromLocal8Bit(buffer), true);
}

// Growing the vector of ranges can move it and leave old iterators dangling, so this follows each
// step that adds streamlines. m_placement must not be null.
void CcorvaneDoc::RefreshStreamlineRange() {
    auto const& ranges = m_placement->streamline_ranges();
    m_streamlinesBegin = ranges.cbegin();
    m_streamlinesEnd = ranges.cend();
}

void CcorvaneDoc::OnPlacement() {
    if (!m_field || !m_integrator) return;
    // Cleared before the message: clearing empties the status text, and
    // "Placement..." is to show while the placement runs.
    ClearPlacement();
    ShowStatus("Placement...");
    BeginWaitCursor();
    // std::clock counts processor time, not elapsed time. The second reading comes after
    // UpdateAllViews, so work the views do at once is included; 2500000 ticks at 1000000 per
    // second show as 2.5 s.
    std::clock_t const t0 = std::clock();
    bool const placed =
        RunUnlessOutOfMemory([&] { m_placement = MakePlacement(false); }, [&] { ClearPlacement(); },
                             QStringLiteral("compute the placement"), QStringLiteral("The field is kept."));
    if (!placed) {
        EndWaitCursor();
        return;
    }
    RefreshStreamlineRange();
    UpdateAllViews(nullptr);
    m_placementFinished = true;
    EndWaitCursor();
    std::clock_t const t1 = std::clock();
    double const seconds = static_cast<double>(t1 - t0) / CLOCKS_PER_SEC;
    if (m_placement->mode() == corvane::PlacementMode::even)
        ShowStatus("Placement...done (%g s, even placement)", seconds);
    else ShowStatus("Placement...done (%g s)", seconds);
    m_placementFinished = true;
    // With both flags set, Placement, First streamline and the stepping commands are disabled and
    // the saves enabled, until ClearPlacement resets them.
    m_placementStarted = true;
}

void CcorvaneDoc::OnFirstStreamline() {
    ShowStatus("Placement...");
    BeginWaitCursor();
    // A finished placement is kept as it is. Otherwise MakePlacement is asked for the first
    // streamline only, and later steps extend the result.
    if (!m_placementFinished && m_field && m_integrator) {
        bool const placed =
            RunUnlessOutOfMemory([&] { m_placement = MakePlacement(true); }, [&] { ClearPlacement(); },
                                 QStringLiteral("start the placement"), QStringLiteral("The field is kept."));
        if (!placed) {
            EndWaitCursor();
            return;
        }
        RefreshStreamlineRange();
    }
    m_placementStarted = true;
    EndWaitCursor();
    ShowPlacementDone();
    UpdateAllViews(nullptr);
}

// A step that runs out of memory may leave the placement half changed, so
// it is not kept.
void CcorvaneDoc::PlaceOneStreamline() {
    // Lets callers repeat the step without checks: if the fourth of the ten steps in
    // OnNStreamlines finishes the placement, the other six return here.
    if (m_placementFinished || !m_placement) return;
    RunUnlessOutOfMemory(
        [&] {
            // A false result means no further streamline was placed, which finishes the placement.
            // The sampling step is passed on each call, so a change in the options applies from
            // the next step, while the separating distance and the saturation ratio are given only
            // when the placement is made.
            m_placementFinished = !m_placement->place_next_streamline(*m_field, *m_integrator, m_samplingStep);
            RefreshStreamlineRange();
        },
        [&] { ClearPlacement(); }, QStringLiteral("place the next streamline"),
        QStringLiteral("The placement has been cleared; the field is kept."));
}

void CcorvaneDoc::OnOneStreamline() {
    ShowStatus("Placement...");
    BeginWaitCursor();
    PlaceOneStreamline();
    EndWaitCursor();
    ShowPlacementDone();
    UpdateAllViews(nullptr);
}

// N Streamlines and Resume show "Placement..." for all their steps and
// "Placement...done" once at the end: a pair of texts per step, each put on
// the screen at once, would cost more than the step itself and flicker too
// fast to be read.
void CcorvaneDoc::OnNStreamlines() {
    ShowStatus("Placement...");
    BeginWaitCursor();
    for (int i = 0; i < 10; ++i) PlaceOneStreamline();
    EndWaitCursor();
    ShowPlacementDone();
    UpdateAllViews(nullptr);
}

// The loop has two ways out: a step that finishes the placement, or one that runs out of memory
// and clears it.
void CcorvaneDoc::OnResume() {
    ShowStatus("Placement...");
    BeginWaitCursor();
    // Without a placement nothing could ever finish it.
    while (!m_placementFinished && m_placement) PlaceOneStreamline();
    EndWaitCursor();
    ShowPlacementDone();
    UpdateAllViews(nullptr);
}

void CcorvaneDoc::SavePlacement(QString const& pattern, corvane::ExportFormat format) {
    CFileDialog dialog(false, QString(), pattern, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, {pattern});
    if (dialog.DoModal() != IDOK || !m_placement) return;
    QString const path = dialog.GetPathName();
    // EPS has the domain for its page; the other files take a data field's
    // own coordinates.
    bool const page = format == corvane::ExportFormat::eps || format == corvane::ExportFormat::eps_tapered;
    corvane::SaveResult saved;
    if (!RunUnlessOutOfMemory(
            [&] {
                // Holds the converted streamlines the geometry may refer to, so it has to live
                // until save_placement_file returns.
                std::vector<corvane::Streamline> storage;
                saved =
                    corvane::save_placement_file(QFile::encodeName(path).toStdString(), format,
                                                 page ? corvane::geometry_of(*m_placement) : SavedGeometry(storage));
            },
            {}, QStringLiteral("save the placement to '%1'").arg(path),
            QStringLiteral("The file is unchanged; the placement is kept.")))
        return;
    if (!saved)
        AfxMessageBox(QStringLiteral("The placement was not saved: %1.").arg(QString::fromStdString(saved.error)));
}

corvane::PlacementGeometry CcorvaneDoc::SavedGeometry(std::vector<corvane::Streamline>& storage) const {
    return corvane::geometry_in_data_coordinates(corvane::geometry_of(*m_placement), *m_field, storage);
}

// The *.stl pattern goes with ExportFormat::ascii: the file written is the one the status text
// calls an ASCII file.
void CcorvaneDoc::OnSaveAsStl() { SavePlacement(QStringLiteral("*.stl"), corvane::ExportFormat::ascii); }

void CcorvaneDoc::OnSaveAsEpsWithTapering() {
    SavePlacement(QStringLiteral("*.eps"), corvane::ExportFormat::eps_tapered);
}

void CcorvaneDoc::OnSaveAsEpsWithoutTapering() { SavePlacement(QStringLiteral("*.eps"), corvane::ExportFormat::eps); }

void CcorvaneDoc::OnClear() {
    ClearPlacement();
    UpdateAllViews(nullptr);
}

// The dialog edits the separating distance as a percentage while the document keeps a length,
// hence a conversion each way. Cancel copies nothing back. The arrows are computed after the
// copying because their number depends on the vector frame size.
void CcorvaneDoc::OnOptions() {
    OptionDialog dialog;
    dialog.m_separatingDistancePercent = corvane::percent_of_long_side(m_separatingDistance);
    dialog.m_saturationRatio = m_saturationRatio;
    dialog.m_samplingStep = m_samplingStep;
    dialog.m_integrationStep = m_integrationStep;
    dialog.m_vectorFrameSize = m_vectorFrameSize;
    if (dialog.DoModal() == IDOK) {
        m_samplingStep = dialog.m_samplingStep;
        m_vectorFrameSize = dialog.m_vectorFrameSize;
        m_separatingDistance = corvane::length_from_percent(dialog.m_separatingDistancePercent);
        m_saturationRatio = dialog.m_saturationRatio;
        m_integrationStep = dialog.m_integrationStep;
    }
    ComputeArrows();
    UpdateAllViews(nullptr);
}

// A whole placement can be started only in a loaded field with no placement begun; to replace one,
// the user has to clear it first.
void CcorvaneDoc::OnUpdatePlacement(CCmdUI* pCmdUI) {
    pCmdUI->Enable(m_fieldLoaded && !m_placementFinished && !m_placementStarted);
}

void CcorvaneDoc::OnUpdateFirstStreamline(CCmdUI* pCmdUI) { pCmdUI->Enable(m_fieldLoaded && !m_placementStarted); }

// Stepping needs a placement that has been started and can still grow; N streamlines and Resume
// use the same condition.
void CcorvaneDoc::OnUpdateOneStreamline(CCmdUI* pCmdUI) {
    pCmdUI->Enable(m_placementStarted && m_fieldLoaded && !m_placementFinished);
}

void CcorvaneDoc::OnUpdateNStreamlines(CCmdUI* pCmdUI) {
    pCmdUI->Enable(m_placementStarted && m_fieldLoaded && !m_placementFinished);
}

void CcorvaneDoc::OnUpdateResume(CCmdUI* pCmdUI) {
    pCmdUI->Enable(m_placementStarted && m_fieldLoaded && !m_placementFinished);
}

// CanSave holds from the first streamline on, so an unfinished placement can be saved too.
void CcorvaneDoc::OnUpdateSaveAsStl(CCmdUI* pCmdUI) { pCmdUI->Enable(CanSave()); }

void CcorvaneDoc::OnUpdateSaveAsEpsWithTapering(CCmdUI* pCmdUI) { pCmdUI->Enable(CanSave()); }

void CcorvaneDoc::OnUpdateSaveAsEpsWithoutTapering(CCmdUI* pCmdUI) { pCmdUI->Enable(CanSave()); }

void CcorvaneDoc::OnUpdateClear(CCmdUI*) {}

void CcorvaneDoc::OnUpdateOptions(CCmdUI*) {}
