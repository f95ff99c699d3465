// The document's command map, its field (opening one, the arrows grid that
// shows it), the status text, Clear and the placement Options.

#include "app/CcorvaneDoc.h"

#include <QFile>

#include <cstdarg>
#include <cstdio>
#include <string>

#include "app/OptionDialog.h"
#include "app/out_of_memory.h"
#include "app/resource.h"
#include "field/domain_units.h"
#include "formats/read_field.h"
#include "frame/control_bars.h"
#include "frame/frame_wnd.h"
#include "frame/message_box.h"
#include "frame/win_app.h"

// Binds the menu commands to their handlers and keeps the field, the placement grown in it and the
// arrows grid in step. Opening reads into a local result, then clears the placement, swaps the
// field, recomputes the arrows, builds the integrator and tells the views last. ClearPlacement is
// the shared way back to an unplaced state, for opening, Clear and the destructor alike. Options
// stores the parameters that later placements read and rebuilds the arrows at once.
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
    ON_COMMAND(ID_SAVE_AS_VTK, &CcorvaneDoc::OnSaveAsVtk);
    ON_COMMAND(ID_EVEN_PLACEMENT, &CcorvaneDoc::OnEvenPlacement);
    // Of these four, only VTK has its command bound here; for the picture ids the document just
    // answers, through CanSave(), whether a placement has been started or finished.
    for (UINT id : {ID_SAVE_AS_SVG, ID_SAVE_AS_PDF, ID_SAVE_AS_PNG, ID_SAVE_AS_VTK})
        ON_UPDATE_COMMAND_UI(id, &CcorvaneDoc::OnUpdateSaveAsFigure);
    ON_UPDATE_COMMAND_UI(ID_EVEN_PLACEMENT, &CcorvaneDoc::OnUpdateEvenPlacement);
    ON_COMMAND(ID_VIEW_NEXT_FRAME, &CcorvaneDoc::OnNextFrame);
    ON_COMMAND(ID_VIEW_PREVIOUS_FRAME, &CcorvaneDoc::OnPreviousFrame);
    ON_UPDATE_COMMAND_UI(ID_VIEW_NEXT_FRAME, &CcorvaneDoc::OnUpdateNextFrame);
    ON_UPDATE_COMMAND_UI(ID_VIEW_PREVIOUS_FRAME, &CcorvaneDoc::OnUpdatePreviousFrame);
}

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
    OpenedField opened;
    if (!RunUnlessOutOfMemory([&] { opened = ReadFieldOrSeries(QFile::encodeName(path).toStdString()); },
                              [&] { opened = {}; }, QStringLiteral("read '%1'").arg(path),
                              QStringLiteral("The document is unchanged.")))
        return false;
    corvane::formats::FieldReadResult& read = opened.read;
    if (!read) {
        AfxMessageBox(QString::fromStdString(corvane::formats::read_error_text(read.error, reading_option_names)));
        return false;
    }

    // The old field is still in place at this point, so the views notified by the clearing find a
    // field, and m_fieldLoaded stays as it is.
    ClearPlacement();
    m_integrator.reset();
    // `read` gives up its field and description here; its format and series coordinate stay
    // usable, but the grid sizes below must be asked of m_field.
    m_field = std::move(read.field);
    m_fieldDescription = std::move(read.description);
    // Null for a file with a single field, which also ends a series opened before.
    m_frames = std::move(opened.frames);
    m_frameIndex = 0;
    m_frameTime = read.series_coordinate;
    m_coherence.restart();
    // Set before ComputeArrows, which scales its sample points by these two.
    m_domainWidth = m_field->width();
    m_domainHeight = m_field->height();
    ComputeArrows();
    m_integrator = std::make_unique<corvane::StreamlineIntegrator>(m_integrationStep);
    m_fieldLoaded = true;
    // A .vec keeps its classic status; other formats are named after the grid.
    if (read.format == "vec")
        ShowStatus("Vector field loaded.. %d x %d  grid ", m_field->x_samples(), m_field->y_samples());
    else
        ShowStatus("Vector field loaded.. %d x %d  grid (%s)", m_field->x_samples(), m_field->y_samples(),
                   std::string(corvane::formats::format_description(read.format)).c_str());
    ShowFrameStatus();
    UpdateAllViews(nullptr, HINT_FIELD_OPENED);
    return true;
}

void CcorvaneDoc::ClearPlacement() {
    m_placement.reset();
    // These iterators point into the ranges of the placement just released. Two value-initialised
    // ones compare equal, so HasStreamlines() turns false.
    m_streamlinesBegin = m_streamlinesEnd = RangePosition{};
    if (!m_field && !m_integrator) m_fieldLoaded = false;
    // With both flags down and a field loaded, Placement and First streamline are enabled again
    // and the saves are disabled.
    m_placementFinished = false;
    m_placementStarted = false;
    // Makes GoToFrame restart the line identities from the next placement the user makes, instead
    // of carrying on those of an earlier frame.
    m_placedFromFrames = false;
    ShowStatus("%s", "");
    UpdateAllViews(nullptr);
}

void CcorvaneDoc::ComputeArrows() {
    if (!m_field) return;
    m_arrows.clear();
    int const n = m_vectorFrameSize;
    double const cell = 1.0 / n;
    double const half = cell * 0.5;
    // Nine tenths of half a cell, so an arrow from the cell's centre stays inside the cell as long
    // as its direction is no longer than 1. For n = 16, half is 0.03125 and the arrow size
    // 0.028125.
    m_arrowSize = half - half * 0.1;
    if (n <= 0) return;
    m_arrows.reserve(static_cast<std::size_t>(n) * static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            double const u = i * cell + half;
            double const v = j * cell + half;
            // Arrows are stored in the unit square, but the field is asked in domain units: with n
            // = 16 and a width of 512, the first centre u = 0.03125 lies at x = 16.
            corvane::Point2 const at{u * m_domainWidth, v * m_domainHeight};
            // No arrow where the data is masked.
            if (m_field->is_in_masked_cell(at)) continue;
            corvane::Vector2 const d = m_field->direction_at(at);
            m_arrows.push_back({{u, v}, {u + m_arrowSize * d.x, v + m_arrowSize * d.y}});
        }
    }
}

void CcorvaneDoc::ShowStatus(char const* format, ...) {
    CFrameWnd* frame = AfxGetMainWnd();
    if (!frame) return;
    auto* statusBar = dynamic_cast<CStatusBar*>(frame->GetControlBar(AFX_IDW_STATUS_BAR));
    // Longer texts are cut to 255 characters and the terminating null.
    char buffer[256];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(buffer, sizeof buffer, format, arguments);
    va_end(arguments);
    if (statusBar) statusBar->SetPaneText(0, QString::fromLocal8Bit(buffer), true);
}

void CcorvaneDoc::OnClear() {
    ClearPlacement();
    UpdateAllViews(nullptr);
}

void CcorvaneDoc::OnOptions() {
    OptionDialog dialog;
    // The document keeps a length, the dialog a percentage; the conversion back after OK must
    // remain the inverse of this one.
    dialog.m_separatingDistancePercent = corvane::percent_of_long_side(m_separatingDistance);
    dialog.m_saturationRatio = m_saturationRatio;
    dialog.m_samplingStep = m_samplingStep;
    dialog.m_integrationStep = m_integrationStep;
    dialog.m_vectorFrameSize = m_vectorFrameSize;
    if (dialog.DoModal() == IDOK) {
        // PlaceOneStreamline passes this member at each step, so a placement in progress takes up
        // the new value, whereas the separating distance and ratio wait until a placement is next
        // made.
        m_samplingStep = dialog.m_samplingStep;
        m_vectorFrameSize = dialog.m_vectorFrameSize;
        m_separatingDistance = corvane::length_from_percent(dialog.m_separatingDistancePercent);
        // A ratio typed in, or changed, is the user's, even if it is the
        // one shown.
        m_saturationRatioGiven =
            m_saturationRatioGiven || dialog.m_saturationRatioEdited || dialog.m_saturationRatio != m_saturationRatio;
        // Stored only after the flag is worked out, since that compares the dialog's ratio with
        // the old one.
        m_saturationRatio = dialog.m_saturationRatio;
        m_integrationStep = dialog.m_integrationStep;
    }
    ComputeArrows();
    UpdateAllViews(nullptr);
}

// Sets no state, so unlike the placement and save items, Clear is not tied here to a field or
// placement.
void CcorvaneDoc::OnUpdateClear(CCmdUI*) {}

void CcorvaneDoc::OnUpdateOptions(CCmdUI*) {}
