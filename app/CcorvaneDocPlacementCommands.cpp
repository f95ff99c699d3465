// The document's placement commands: Placement at once, and First
// streamline, One streamline, N streamlines and Resume step by step, in the
// mode of the Even placement item.

#include <ctime>
#include <iostream>
#include <optional>

#include "app/CcorvaneDoc.h"
#include "app/out_of_memory.h"
#include "run/placement_parameters.h"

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
    m_placementStarted = true;
}

void CcorvaneDoc::OnFirstStreamline() {
    ShowStatus("Placement...");
    BeginWaitCursor();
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
    if (m_placementFinished || !m_placement) return;
    RunUnlessOutOfMemory(
        [&] {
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

void CcorvaneDoc::OnResume() {
    ShowStatus("Placement...");
    BeginWaitCursor();
    // Without a placement nothing could ever finish it.
    while (!m_placementFinished && m_placement) PlaceOneStreamline();
    EndWaitCursor();
    ShowPlacementDone();
    UpdateAllViews(nullptr);
}

corvane::run::PlacementParameters CcorvaneDoc::CurrentParameters() const {
    using corvane::PlacementMode;
    // Each mode runs at its own ratio unless the user gave one in the Options
    // dialog, as in every door (run/placement_parameters.h).
    corvane::run::PlacementParameters parameters;
    parameters.separating_distance = m_separatingDistance;
    if (m_saturationRatioGiven) parameters.saturation_ratio = m_saturationRatio;
    parameters.sampling_step = m_samplingStep;
    parameters.integration_step = m_integrationStep;
    parameters.mode = m_evenPlacement ? PlacementMode::even : PlacementMode::classic;
    return parameters;
}

std::unique_ptr<corvane::StreamlinePlacement> CcorvaneDoc::MakePlacement(bool firstStreamlineOnly) const {
    corvane::PlacementSettings settings = CurrentParameters().settings();
    settings.first_streamline_only = firstStreamlineOnly;
    settings.log = &std::cout;
    return std::make_unique<corvane::StreamlinePlacement>(*m_field, *m_integrator, settings);
}

void CcorvaneDoc::ShowPlacementDone() {
    if (m_placement && m_placement->mode() == corvane::PlacementMode::even)
        ShowStatus("Placement...done (even placement)");
    else ShowStatus("Placement...done");
}

void CcorvaneDoc::OnEvenPlacement() { m_evenPlacement = !m_evenPlacement; }

void CcorvaneDoc::OnUpdatePlacement(CCmdUI* pCmdUI) {
    pCmdUI->Enable(m_fieldLoaded && !m_placementFinished && !m_placementStarted);
}

void CcorvaneDoc::OnUpdateFirstStreamline(CCmdUI* pCmdUI) { pCmdUI->Enable(m_fieldLoaded && !m_placementStarted); }

void CcorvaneDoc::OnUpdateOneStreamline(CCmdUI* pCmdUI) {
    pCmdUI->Enable(m_placementStarted && m_fieldLoaded && !m_placementFinished);
}

void CcorvaneDoc::OnUpdateNStreamlines(CCmdUI* pCmdUI) {
    pCmdUI->Enable(m_placementStarted && m_fieldLoaded && !m_placementFinished);
}

void CcorvaneDoc::OnUpdateResume(CCmdUI* pCmdUI) {
    pCmdUI->Enable(m_placementStarted && m_fieldLoaded && !m_placementFinished);
}

void CcorvaneDoc::OnUpdateEvenPlacement(CCmdUI* pCmdUI) { pCmdUI->SetCheck(m_evenPlacement); }
