// The document's saves: the placement as ASCII polylines, EPS with or
// without tapering and VTK data through the placement files, and as an SVG,
// PDF or PNG picture through the figure model, in the style the view gives.

#include <QFile>

#include <string>
#include <vector>

#include "app/CcorvaneDoc.h"
#include "app/out_of_memory.h"
#include "export/data_coordinates.h"
#include "frame/file_dialog.h"
#include "frame/message_box.h"
#include "render/figure.h"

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

void CcorvaneDoc::OnSaveAsStl() { SavePlacement(QStringLiteral("*.stl"), corvane::ExportFormat::ascii); }

void CcorvaneDoc::OnSaveAsEpsWithTapering() {
    SavePlacement(QStringLiteral("*.eps"), corvane::ExportFormat::eps_tapered);
}

void CcorvaneDoc::OnSaveAsEpsWithoutTapering() { SavePlacement(QStringLiteral("*.eps"), corvane::ExportFormat::eps); }

void CcorvaneDoc::OnSaveAsVtk() { SavePlacement(QStringLiteral("*.vtk"), corvane::ExportFormat::vtk); }

void CcorvaneDoc::SaveFigure(QString const& pattern, corvane::render::FigureFormat format,
                             corvane::render::FigureStyle const& style) {
    CFileDialog dialog(false, QString(), pattern, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, {pattern});
    if (dialog.DoModal() != IDOK || !m_placement || !m_field) return;
    std::string const path = QFile::encodeName(dialog.GetPathName()).toStdString();
    std::vector<corvane::Streamline> storage;
    corvane::render::FigureInput input;
    input.geometry = SavedGeometry(storage);
    input.field = m_field.get();
    // The picture's units are the saved geometry's: data units of a data
    // field, whose domain starts at the data point of domain (0, 0).
    double const scale = input.geometry.data_units_per_domain_unit;
    corvane::Point2 const origin = m_field->domain_to_data({0.0, 0.0});
    if (input.geometry.in_data_coordinates)
        input.to_field = {1.0 / scale, -origin.x / scale, 1.0 / scale, -origin.y / scale};
    input.separating_distance = m_placement->separating_distance() * scale;
    corvane::render::FigureResult const built = corvane::render::make_figure(input, style);
    corvane::SaveResult const saved = built ? corvane::render::save_figure(path, format, *built.figure)
                                            : corvane::SaveResult{false, "cannot draw '" + path + "': " + built.error};
    if (!saved)
        AfxMessageBox(QStringLiteral("The placement was not saved: %1.").arg(QString::fromStdString(saved.error)));
}

void CcorvaneDoc::OnUpdateSaveAsStl(CCmdUI* pCmdUI) { pCmdUI->Enable(CanSave()); }

void CcorvaneDoc::OnUpdateSaveAsEpsWithTapering(CCmdUI* pCmdUI) { pCmdUI->Enable(CanSave()); }

void CcorvaneDoc::OnUpdateSaveAsEpsWithoutTapering(CCmdUI* pCmdUI) { pCmdUI->Enable(CanSave()); }

void CcorvaneDoc::OnUpdateSaveAsFigure(CCmdUI* pCmdUI) { pCmdUI->Enable(CanSave()); }
