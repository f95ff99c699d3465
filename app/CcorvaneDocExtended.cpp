// The document's commands beyond the classic ones: saving the placement as
// a picture or as VTK data, and the even placement mode.

#include "app/CcorvaneDoc.h"

#include <iostream>

#include "app/resource.h"

void CcorvaneDoc::RegisterExtendedCommands() {
    ON_COMMAND(ID_SAVE_AS_VTK, &CcorvaneDoc::OnSaveAsVtk);
    ON_COMMAND(ID_EVEN_PLACEMENT, &CcorvaneDoc::OnEvenPlacement);
    for (UINT id : {ID_SAVE_AS_SVG, ID_SAVE_AS_PDF, ID_SAVE_AS_PNG, ID_SAVE_AS_VTK})
        ON_UPDATE_COMMAND_UI(id, &CcorvaneDoc::OnUpdateSaveAsFigure);
    ON_UPDATE_COMMAND_UI(ID_EVEN_PLACEMENT, &CcorvaneDoc::OnUpdateEvenPlacement);
}

// Save as svg, pdf and png are the view's: the picture takes its settings
// (display/CcorvaneViewZoom.cpp).

void CcorvaneDoc::OnSaveAsVtk() { SavePlacement(QStringLiteral("*.vtk"), corvane::ExportFormat::vtk); }

std::unique_ptr<corvane::StreamlinePlacement> CcorvaneDoc::MakePlacement(bool firstStreamlineOnly) const {
    using corvane::PlacementMode;
    PlacementMode const mode = m_evenPlacement ? PlacementMode::even : PlacementMode::classic;
    // The even mode is meant to run at a ratio of its own; a ratio the user
    // set in the Options dialog is kept.
    double ratio = m_saturationRatio;
    if (mode != PlacementMode::classic && ratio == corvane::default_saturation_ratio(PlacementMode::classic))
        ratio = corvane::default_saturation_ratio(mode);
    return std::make_unique<corvane::StreamlinePlacement>(
        *m_field, *m_integrator,
        corvane::PlacementSettings{.separating_distance = m_separatingDistance,
                                   .saturation_ratio = ratio,
                                   .sampling_step = m_samplingStep,
                                   .mode = mode,
                                   .first_streamline_only = firstStreamlineOnly,
                                   .log = &std::cout});
}

void CcorvaneDoc::ShowPlacementDone() {
    if (m_placement && m_placement->mode() == corvane::PlacementMode::even)
        ShowStatus("Placement...done (even placement)");
    else ShowStatus("Placement...done");
}

void CcorvaneDoc::OnEvenPlacement() { m_evenPlacement = !m_evenPlacement; }

void CcorvaneDoc::OnUpdateSaveAsFigure(CCmdUI* pCmdUI) { pCmdUI->Enable(CanSave()); }

void CcorvaneDoc::OnUpdateEvenPlacement(CCmdUI* pCmdUI) { pCmdUI->SetCheck(m_evenPlacement); }
