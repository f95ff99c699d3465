#include "display/figure_layers.h"

#include <GL/gl.h>

#include <algorithm>

using corvane::Point2;
namespace render = corvane::render;

namespace {

constexpr double view_head_length = 4.0;  // line widths

}  // namespace

MagnitudeColouring::MagnitudeColouring(corvane::RegularGridField const& field) {
    // A figure with no streamlines but the field: all it is asked for is the
    // colour of a point, by the same rule (colormap, default range, masked
    // cells) as a saved figure.
    render::FigureInput input;
    input.geometry.domain = field.bounding_box();
    input.field = &field;
    render::FigureStyle style;
    style.colour_by_magnitude = true;
    render::FigureResult built = render::make_figure(input, style);
    if (built) m_figure = std::move(built.figure);
}

void MagnitudeColouring::apply(Point2 p) const {
    if (!m_figure) return;
    render::Colour const c = m_figure->colour_at(p);
    glColor3ub(c.r, c.g, c.b);
}

std::vector<render::Arrow> const& StreamlineArrows::Place(void const* placement,
                                                          corvane::PlacementGeometry const& geometry,
                                                          double separatingDistance, double lineWidth, double scale) {
    auto const& lines = geometry.streamlines;
    Key const key{placement,          lines.size(), lines.empty() ? 0 : lines.back().size(),
                  separatingDistance, lineWidth,    scale};
    if (key == m_key) return m_arrows;
    m_key = key;
    // The rule sizes a head for the picture at Fit; `scale` then keeps it as
    // many pixels at other zooms, while the places along the lines stay.
    render::ArrowRule rule = render::arrow_rule(separatingDistance, lineWidth, geometry.domain);
    rule.length = std::max(rule.length, view_head_length * lineWidth);
    rule.half_width = std::max(rule.half_width, 0.4 * rule.length);
    rule.length *= scale;
    rule.half_width *= scale;
    m_arrows = render::place_arrows(lines, rule);
    return m_arrows;
}

void DrawStreamlineArrowsGL(std::vector<render::Arrow> const& arrows, double domainWidth, double domainHeight,
                            MagnitudeColouring const* colouring) {
    if (arrows.empty()) return;
    glBegin(GL_TRIANGLES);
    for (render::Arrow const& arrow : arrows) {
        if (colouring) colouring->apply(arrow.centre);
        for (Point2 const p : {arrow.tip, arrow.left, arrow.right}) glVertex2d(p.x / domainWidth, p.y / domainHeight);
    }
    glEnd();
}
