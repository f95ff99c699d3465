// The pictures saved from the view: Save as svg, pdf and png draw the
// placement through the figure model in the view's settings, which the
// document then saves: the whole domain, or the zoomed region.

#include <algorithm>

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
    // What the view shows beside the picture, and the axes asked for.
    style.colorbar = view.m_colourByMagnitude && view.m_showColourBar;
    style.axes.shown = view.m_saveAxes;
    // A field of data is saved in its own coordinates, which its file may name.
    CcorvaneDoc const* doc = view.GetDocument();
    if (style.axes.shown && doc && doc->m_field && doc->m_field->has_frame()) {
        auto const label = [](corvane::formats::QuantityLabel const& axis) {
            std::string text = axis.text(false);
            return corvane::render::is_one_line_of_text(text) ? text : std::string();
        };
        style.axes.x_label = label(doc->m_fieldDescription.x);
        style.axes.y_label = label(doc->m_fieldDescription.y);
    }
    return style;
}

}  // namespace

// The zoomed region, where it is asked for and the view is zoomed in: what
// the zoom window shows of the domain.
std::optional<CcorvaneDoc::FigureRegion> CcorvaneView::SavedRegion() const {
    CcorvaneDoc const* doc = GetDocument();
    if (!m_saveVisibleRegion || m_zoomPan.is_fit() || !doc) return std::nullopt;
    ZoomPan::Window const shown = m_zoomPan.window();
    double const w = doc->m_domainWidth, h = doc->m_domainHeight;
    corvane::DomainRectangle const rectangle{
        {std::clamp(shown.left, 0.0, 1.0) * w, std::clamp(shown.bottom, 0.0, 1.0) * h},
        {std::clamp(shown.right, 0.0, 1.0) * w, std::clamp(shown.top, 0.0, 1.0) * h}};
    if (!(rectangle.max_corner.x > rectangle.min_corner.x && rectangle.max_corner.y > rectangle.min_corner.y))
        return std::nullopt;
    return CcorvaneDoc::FigureRegion{rectangle, m_zoomPan.zoom()};
}

void CcorvaneView::SaveFigure(QString const& pattern, corvane::render::FigureFormat format) {
    if (CcorvaneDoc* doc = GetDocument()) doc->SaveFigure(pattern, format, FigureStyleOf(*this), SavedRegion());
}

void CcorvaneView::OnSaveAsSvg() { SaveFigure(QStringLiteral("*.svg"), corvane::render::FigureFormat::svg); }
void CcorvaneView::OnSaveAsPdf() { SaveFigure(QStringLiteral("*.pdf"), corvane::render::FigureFormat::pdf); }
void CcorvaneView::OnSaveAsPng() { SaveFigure(QStringLiteral("*.png"), corvane::render::FigureFormat::png); }
