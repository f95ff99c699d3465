// The document's saves, through the outputs every door writes (run/): the
// placement as ASCII polylines, EPS with or without tapering and VTK data,
// and as an SVG, PDF or PNG picture in the style the view gives. A data
// field's files are in its own coordinates, EPS keeps the domain.

#include <QFile>

#include <string>
#include <vector>

#include "app/CcorvaneDoc.h"
#include "app/out_of_memory.h"
#include "frame/file_dialog.h"
#include "frame/message_box.h"
#include "render/figure.h"
#include "run/outputs.h"

void CcorvaneDoc::SavePlacement(QString const& pattern, corvane::run::OutputFormat format) {
    CFileDialog dialog(false, QString(), pattern, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, {pattern});
    if (dialog.DoModal() != IDOK || !m_placement) return;
    QString const path = dialog.GetPathName();
    corvane::SaveResult saved;
    if (!RunUnlessOutOfMemory(
            [&] {
                // A data field's own coordinates, as corvane-place writes them.
                corvane::run::OutputGeometries const geometries(corvane::geometry_of(*m_placement), *m_field, false);
                corvane::run::FigureOptions const no_figure;
                saved =
                    corvane::run::save_output(QFile::encodeName(path).toStdString(), format,
                                              {geometries, *m_field, m_placement->separating_distance(), no_figure});
            },
            {}, QStringLiteral("save the placement to '%1'").arg(path),
            QStringLiteral("The file is unchanged; the placement is kept.")))
        return;
    if (!saved)
        AfxMessageBox(QStringLiteral("The placement was not saved: %1.").arg(QString::fromStdString(saved.error)));
}

void CcorvaneDoc::OnSaveAsStl() { SavePlacement(QStringLiteral("*.stl"), corvane::run::OutputFormat::ascii); }

void CcorvaneDoc::OnSaveAsEpsWithTapering() {
    SavePlacement(QStringLiteral("*.eps"), corvane::run::OutputFormat::eps_tapered);
}

void CcorvaneDoc::OnSaveAsEpsWithoutTapering() {
    SavePlacement(QStringLiteral("*.eps"), corvane::run::OutputFormat::eps);
}

void CcorvaneDoc::OnSaveAsVtk() { SavePlacement(QStringLiteral("*.vtk"), corvane::run::OutputFormat::vtk); }

void CcorvaneDoc::SaveFigure(QString const& pattern, corvane::render::FigureFormat format,
                             corvane::render::FigureStyle const& style) {
    CFileDialog dialog(false, QString(), pattern, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, {pattern});
    if (dialog.DoModal() != IDOK || !m_placement || !m_field) return;
    std::string const path = QFile::encodeName(dialog.GetPathName()).toStdString();
    corvane::run::OutputGeometries const geometries(corvane::geometry_of(*m_placement), *m_field, false);
    corvane::SaveResult const saved =
        corvane::run::save_figure(path, format, geometries, *m_field, m_placement->separating_distance(), style);
    if (!saved)
        AfxMessageBox(QStringLiteral("The placement was not saved: %1.").arg(QString::fromStdString(saved.error)));
}

void CcorvaneDoc::OnUpdateSaveAsStl(CCmdUI* pCmdUI) { pCmdUI->Enable(CanSave()); }

void CcorvaneDoc::OnUpdateSaveAsEpsWithTapering(CCmdUI* pCmdUI) { pCmdUI->Enable(CanSave()); }

void CcorvaneDoc::OnUpdateSaveAsEpsWithoutTapering(CCmdUI* pCmdUI) { pCmdUI->Enable(CanSave()); }

void CcorvaneDoc::OnUpdateSaveAsFigure(CCmdUI* pCmdUI) { pCmdUI->Enable(CanSave()); }
