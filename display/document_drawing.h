#pragma once

#include <memory>

#include "display/masked_cells.h"

class CcorvaneDoc;
class MagnitudeColouring;
class StreamlineArrows;
namespace corvane {
class RegularGridField;
}

// The document's layers, drawn in the unit square into the current context:
// each checks what its layer needs in the document, which it only reads,
// and hands that to the scene drawing (display/scene_drawing.h) or the
// figure layers (display/figure_layers.h). It keeps what the view derives
// from the document only to draw it: the masked cells and the magnitude
// colours of the field, made when first drawn, and the arrowheads of the
// placement.
class DocumentDrawing {
public:
    DocumentDrawing();
    ~DocumentDrawing();
    DocumentDrawing(DocumentDrawing const&) = delete;
    DocumentDrawing& operator=(DocumentDrawing const&) = delete;

    // A field was opened: nothing derived from the one before is kept.
    void ForgetField();

    void DrawMaskedCells(CcorvaneDoc const& doc);
    void DrawArrows(CcorvaneDoc const& doc) const;
    void DrawTriangulation(CcorvaneDoc const& doc) const;
    void DrawStreamlines(CcorvaneDoc const& doc, bool tapering, double ratio, double minWidth, double maxWidth) const;
    void DrawQueueElements(CcorvaneDoc const& doc, double pointSize) const;
    // Only while the placement can go on.
    void DrawBiggestCavity(CcorvaneDoc const& doc, double pointSize) const;
    // The figure layers. Widths are in domain units; `scale` shrinks the
    // arrowheads to keep their pixel size under zoom. Both leave the colour
    // black.
    void DrawStreamlinesByMagnitude(CcorvaneDoc const& doc, bool tapering, double ratio, double minWidth,
                                    double maxWidth);
    void DrawStreamlineArrows(CcorvaneDoc const& doc, double lineWidth, double scale, bool byMagnitude);
    // The magnitude colouring of the document's field (for the colour bar
    // and the magnitude under the mouse); null without a field.
    MagnitudeColouring const* ColouringOf(CcorvaneDoc const& doc);

private:
    // Makes what is kept follow the document's field.
    void Follow(corvane::RegularGridField const& field);
    MagnitudeColouring const& Colouring(corvane::RegularGridField const& field);

    corvane::RegularGridField const* m_field = nullptr;  // what the kept values were derived from
    // The cells of the field outside the flow, drawn light grey; none for a
    // .vec field.
    MaskedCells m_maskedCells;
    std::unique_ptr<MagnitudeColouring> m_colouring;
    std::unique_ptr<StreamlineArrows> m_streamlineArrows;
};
