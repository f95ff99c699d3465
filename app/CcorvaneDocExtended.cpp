// The document's commands beyond the classic ones: saving the placement as
// a picture or as VTK data, and the even placement mode.

#include "app/CcorvaneDoc.h"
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

void CcorvaneDoc::OnEvenPlacement() { m_evenPlacement = !m_evenPlacement; }

void CcorvaneDoc::OnUpdateSaveAsFigure(CCmdUI* pCmdUI) { pCmdUI->Enable(CanSave()); }

void CcorvaneDoc::OnUpdateEvenPlacement(CCmdUI* pCmdUI) { pCmdUI->SetCheck(m_evenPlacement); }
