// The document's figure layers and figure saves: the streamlines coloured by
// the field's magnitude, the arrowheads along them, and the pictures saved
// through the figure model.

#include <GL/gl.h>

#include <QFile>

#include "app/CcorvaneDoc.h"
#include "display/figure_layers.h"
#include "frame/file_dialog.h"
#include "frame/message_box.h"

// Built on first use and then reused until m_magnitudeColouring is reset. It dereferences m_field,
// so callers check that first.
MagnitudeColouring const& CcorvaneDoc::Colouring() {
    if (!m_magnitudeColouring) m_magnitudeColouring = std::make_unique<MagnitudeColouring>(*m_field);
    return *m_magnitudeColouring;
}

void CcorvaneDoc::DrawStreamlinesByMagnitude(bool tapering, double ratio, double minWidth, double maxWidth) {
    if (m_streamlinesBegin == m_streamlinesEnd || !m_field) return;
    // The callback holds this by reference, which is enough because the colouring belongs to the
    // document and outlasts the draw call.
    MagnitudeColouring const& colouring = Colouring();
    DrawStreamlinesGL({m_streamlinesBegin, m_streamlinesEnd}, tapering, ratio, minWidth, maxWidth, m_domainWidth,
                      m_domainHeight, [&colouring](corvane::Point2 p) { colouring.apply(p); });
    // Leaves black as the current colour for what is drawn next.
    glColor3d(0, 0, 0);
}

void CcorvaneDoc::DrawStreamlineArrows(double lineWidth, double scale, bool byMagnitude) {
    if (!m_placement || !m_field) return;
    // The object is kept between calls, while Place is asked for the arrows on each one.
    if (!m_streamlineArrows) m_streamlineArrows = std::make_unique<StreamlineArrows>();
    auto const& arrows = m_streamlineArrows->Place(m_placement.get(), corvane::geometry_of(*m_placement),
                                                   m_placement->separating_distance(), lineWidth, scale);
    // A null colouring stands for arrows not coloured by magnitude, and then none is built.
    DrawStreamlineArrowsGL(arrows, m_domainWidth, m_domainHeight, byMagnitude ? &Colouring() : nullptr);
    glColor3d(0, 0, 0);
}

void CcorvaneDoc::SaveFigure(QString const& pattern, corvane::render::FigureFormat format,
                             corvane::render::FigureStyle const& style) {
    CFileDialog dialog(false, QString(), pattern, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, {pattern});
    // Cancelling ends quietly, as does a missing placement or field.
    if (dialog.DoModal() != IDOK || !m_placement || !m_field) return;
    std::string const path = QFile::encodeName(dialog.GetPathName()).toStdString();
    // Declared out here so that it lives until the figure is saved, in case the geometry refers to
    // streamlines kept in it.
    std::vector<corvane::Streamline> storage;
    corvane::render::FigureInput input;
    input.geometry = SavedGeometry(storage);
    input.field = m_field.get();
    // The picture's units are the saved geometry's: data units of a data
    // field, whose domain starts at the data point of domain (0, 0).
    double const scale = input.geometry.data_units_per_domain_unit;
    // to_field undoes the data mapping as (x - origin) / scale, written as a factor and an offset
    // per axis. With scale 0.5 and origin.x 10, x = 12 gives 2 × 12 - 20 = 4. Outside data
    // coordinates it keeps its default.
    corvane::Point2 const origin = m_field->domain_to_data({0.0, 0.0});
    if (input.geometry.in_data_coordinates)
        input.to_field = {1.0 / scale, -origin.x / scale, 1.0 / scale, -origin.y / scale};
    // Brought to the same units as the geometry: 12 domain units at scale 0.5 become 6.
    input.separating_distance = m_placement->separating_distance() * scale;
    // A figure that cannot be built is turned into a failed SaveResult, so drawing and writing
    // errors reach the user through the same message, and no save is attempted without a figure.
    corvane::render::FigureResult const built = corvane::render::make_figure(input, style);
    corvane::SaveResult const saved = built ? corvane::render::save_figure(path, format, *built.figure)
                                            : corvane::SaveResult{false, "cannot draw '" + path + "': " + built.error};
    if (!saved)
        AfxMessageBox(QStringLiteral("The placement was not saved: %1.").arg(QString::fromStdString(saved.error)));
}
