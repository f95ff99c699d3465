// The document's saves, through the outputs every door writes (run/): the
// placement as ASCII polylines, EPS with or without tapering and VTK data,
// and as an SVG, PDF or PNG picture in the style the view gives. A data
// field's files are in its own coordinates, EPS keeps the domain.

#include <QFile>

#include <algorithm>
#include <string>
#include <vector>

#include "app/CcorvaneDoc.h"
#include "app/out_of_memory.h"
#include "app/visible_region.h"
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

namespace {

// The figure of the part of the placement inside `region`, in the outputs'
// coordinates like the whole one. The arrowheads keep their places along
// the lines (the spacing of the whole figure) and shrink by the zoom, as
// the view draws them; the lines' widths follow the region's size, as the
// view's keep their pixels.
corvane::SaveResult SaveRegion(std::string const& path, corvane::render::FigureFormat format,
                               corvane::run::OutputGeometries const& geometries, corvane::RegularGridField const& field,
                               double separatingDistance, corvane::render::FigureStyle style,
                               CcorvaneDoc::FigureRegion const& region) {
    namespace render = corvane::render;
    corvane::PlacementGeometry const& outputs = geometries.outputs();
    corvane::Point2 const origin = geometries.domain().domain.min_corner;
    auto toOutputs = [&](corvane::Point2 p) {
        return corvane::Point2{outputs.domain.min_corner.x + geometries.in_output_units(p.x - origin.x),
                               outputs.domain.min_corner.y + geometries.in_output_units(p.y - origin.y)};
    };
    corvane::DomainRectangle const rectangle{toOutputs(region.rectangle.min_corner),
                                             toOutputs(region.rectangle.max_corner)};
    std::vector<std::vector<corvane::Point2>> const pieces = ClipToRectangle(outputs.streamlines, rectangle);
    corvane::PlacementGeometry geometry = outputs;
    geometry.domain = rectangle;
    geometry.streamlines = pieces;
    double const distance = geometries.in_output_units(separatingDistance);
    if (style.arrow_spacing == 0.0) style.arrow_spacing = render::arrow_rule(distance, 0.0, rectangle).spacing;
    render::FigureInput input;
    input.geometry = geometry;
    input.field = &field;
    input.to_field = geometries.to_field();
    input.separating_distance = distance / std::max(region.zoom, 1.0);
    render::FigureResult const built = render::make_figure(input, style);
    if (!built) return {false, "cannot draw '" + path + "': " + built.error};
    return render::save_figure(path, format, *built.figure);
}

}  // namespace

void CcorvaneDoc::SaveFigure(QString const& pattern, corvane::render::FigureFormat format,
                             corvane::render::FigureStyle const& style, std::optional<FigureRegion> const& region) {
    CFileDialog dialog(false, QString(), pattern, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, {pattern});
    if (dialog.DoModal() != IDOK || !m_placement || !m_field) return;
    std::string const path = QFile::encodeName(dialog.GetPathName()).toStdString();
    corvane::run::OutputGeometries const geometries(corvane::geometry_of(*m_placement), *m_field, false);
    corvane::SaveResult const saved =
        region
            ? SaveRegion(path, format, geometries, *m_field, m_placement->separating_distance(), style, *region)
            : corvane::run::save_figure(path, format, geometries, *m_field, m_placement->separating_distance(), style);
    if (!saved)
        AfxMessageBox(QStringLiteral("The placement was not saved: %1.").arg(QString::fromStdString(saved.error)));
}

void CcorvaneDoc::OnUpdateSaveAsStl(CCmdUI* pCmdUI) { pCmdUI->Enable(CanSave()); }

void CcorvaneDoc::OnUpdateSaveAsEpsWithTapering(CCmdUI* pCmdUI) { pCmdUI->Enable(CanSave()); }

void CcorvaneDoc::OnUpdateSaveAsEpsWithoutTapering(CCmdUI* pCmdUI) { pCmdUI->Enable(CanSave()); }

void CcorvaneDoc::OnUpdateSaveAsFigure(CCmdUI* pCmdUI) { pCmdUI->Enable(CanSave()); }
