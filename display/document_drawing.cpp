/*
 * Hands the document's data to the OpenGL drawing functions one layer at a time, and skips a layer
 * whose data is not there. Layers that depend on the field go through Follow, which drops what was
 * kept when it meets a field at another address. Follow finds the masked cells at once, while the
 * colouring and the arrowheads wait for their first use. The remaining layers keep nothing and
 * read the document afresh at each call.
 */
#include "display/document_drawing.h"

#include <GL/gl.h>

#include "app/CcorvaneDoc.h"
#include "display/figure_layers.h"
#include "display/scene_drawing.h"

// Constructor and destructor are defined here because the header only declares the types held by
// the unique_ptr members, and deleting them needs the complete types.
DocumentDrawing::DocumentDrawing() = default;
DocumentDrawing::~DocumentDrawing() = default;

void DocumentDrawing::ForgetField() {
    m_field = nullptr;
    m_maskedCells = {};
    m_colouring.reset();
    m_streamlineArrows.reset();
}

// A field is only ever replaced by one opened after it, which the view is
// told of (ForgetField); the address tells the two apart in a paint between
// the replacement and that word.
void DocumentDrawing::Follow(corvane::RegularGridField const& field) {
    if (m_field == &field) return;
    ForgetField();
    m_maskedCells = FindMaskedCells(field);
    // Set last, since ForgetField clears it; if finding the cells throws, it stays null and the
    // next call starts over.
    m_field = &field;
}

MagnitudeColouring const& DocumentDrawing::Colouring(corvane::RegularGridField const& field) {
    Follow(field);
    // Tested only after Follow, so a colouring still held belongs to this field. One that is not
    // ready is kept too, and is not rebuilt at each paint.
    if (!m_colouring) m_colouring = std::make_unique<MagnitudeColouring>(field);
    return *m_colouring;
}

void DocumentDrawing::DrawMaskedCells(CcorvaneDoc const& doc) {
    if (!doc.m_fieldLoaded || !doc.m_field) return;
    Follow(*doc.m_field);
    DrawMaskedCellsGL(m_maskedCells);
}

void DocumentDrawing::DrawArrows(CcorvaneDoc const& doc) const {
    if (!doc.m_fieldLoaded || doc.m_arrows.empty()) return;
    DrawArrowsGL(doc.m_arrows, doc.m_arrowSize);
}

void DocumentDrawing::DrawTriangulation(CcorvaneDoc const& doc) const {
    if (!doc.m_placement) return;
    DrawTriangulationGL(doc.m_placement->triangulation_ref(), doc.m_domainWidth, doc.m_domainHeight);
}

void DocumentDrawing::DrawStreamlines(CcorvaneDoc const& doc, bool tapering, double ratio, double minWidth,
                                      double maxWidth) const {
    if (!doc.HasStreamlines()) return;
    DrawStreamlinesGL(doc.Streamlines(), tapering, ratio, minWidth, maxWidth, doc.m_domainWidth, doc.m_domainHeight);
}

void DocumentDrawing::DrawQueueElements(CcorvaneDoc const& doc, double pointSize) const {
    if (!doc.m_placement) return;
    DrawQueueElementsGL(doc.m_placement->queue_cavity_centres(), pointSize, doc.m_domainWidth, doc.m_domainHeight);
}

void DocumentDrawing::DrawBiggestCavity(CcorvaneDoc const& doc, double pointSize) const {
    if (doc.m_placementFinished || !doc.m_placement) return;
    auto const cavity = doc.m_placement->biggest_cavity();
    DrawBiggestCavityGL(cavity.centre, cavity.radius, pointSize, doc.m_domainWidth, doc.m_domainHeight);
}

void DocumentDrawing::DrawStreamlinesByMagnitude(CcorvaneDoc const& doc, bool tapering, double ratio, double minWidth,
                                                 double maxWidth) {
    if (!doc.HasStreamlines() || !doc.m_field) return;
    MagnitudeColouring const& colouring = Colouring(*doc.m_field);
    // The callback sets the colour before each vertex. If the colouring is not ready it does
    // nothing, and the lines keep the current colour.
    DrawStreamlinesGL(doc.Streamlines(), tapering, ratio, minWidth, maxWidth, doc.m_domainWidth, doc.m_domainHeight,
                      [&colouring](corvane::Point2 p) { colouring.apply(p); });
    glColor3d(0, 0, 0);
}

void DocumentDrawing::DrawStreamlineArrows(CcorvaneDoc const& doc, double lineWidth, double scale, bool byMagnitude) {
    if (!doc.m_placement || !doc.m_field) return;
    // Must come before Place: `arrows` below refers into m_streamlineArrows, which a change of
    // field destroys. With the field already followed, the later call to Colouring returns from
    // Follow at once and the reference stays valid.
    Follow(*doc.m_field);
    if (!m_streamlineArrows) m_streamlineArrows = std::make_unique<StreamlineArrows>();
    corvane::StreamlinePlacement const& placement = *doc.m_placement;
    auto const& arrows = m_streamlineArrows->Place(&placement, corvane::geometry_of(placement),
                                                   placement.separating_distance(), lineWidth, scale);
    DrawStreamlineArrowsGL(arrows, doc.m_domainWidth, doc.m_domainHeight,
                           byMagnitude ? &Colouring(*doc.m_field) : nullptr);
    glColor3d(0, 0, 0);
}

// Also null when the field has no magnitudes to colour by. The pointer lasts until the field is
// forgotten or replaced.
MagnitudeColouring const* DocumentDrawing::ColouringOf(CcorvaneDoc const& doc) {
    if (!doc.m_fieldLoaded || !doc.m_field) return nullptr;
    MagnitudeColouring const& colouring = Colouring(*doc.m_field);
    return colouring.ready() ? &colouring : nullptr;
}
