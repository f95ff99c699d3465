// The pictures saved from the view: Save as svg, pdf and png draw the
// placement through the figure model in the view's settings, which the
// document then saves.

#include "app/CcorvaneDoc.h"
#include "display/CcorvaneView.h"
#include "render/figure.h"

namespace {

// The picture of a saved figure in the view's settings. The view's line
// width is in pixels of a window a few hundred pixels across; the figure's
// is in units of which the domain's longer side has 512, for prints and
// large images, where 0.5 looks as the default 3 pixels do on screen: the
// one scales with the other.
corvane::render::FigureStyle FigureStyleOf(CcorvaneView const& view) {
    corvane::render::FigureStyle style;
    style.line_width = view.m_lineWidth / 3.0 * 0.5;
    style.taper = view.m_tapering;
    style.colour_by_magnitude = view.m_colourByMagnitude;
    style.arrows = view.m_streamlineArrows;
    return style;
}

}  // namespace

void CcorvaneView::OnSaveAsSvg() {
    if (CcorvaneDoc* doc = GetDocument())
        doc->SaveFigure(QStringLiteral("*.svg"), corvane::render::FigureFormat::svg, FigureStyleOf(*this));
}

void CcorvaneView::OnSaveAsPdf() {
    if (CcorvaneDoc* doc = GetDocument())
        doc->SaveFigure(QStringLiteral("*.pdf"), corvane::render::FigureFormat::pdf, FigureStyleOf(*this));
}

void CcorvaneView::OnSaveAsPng() {
    if (CcorvaneDoc* doc = GetDocument())
        doc->SaveFigure(QStringLiteral("*.png"), corvane::render::FigureFormat::png, FigureStyleOf(*this));
}
