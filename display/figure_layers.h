#pragma once

#include <optional>
#include <span>
#include <vector>

#include "display/scene_drawing.h"
#include "render/arrows.h"
#include "render/figure.h"

// The figure layers of the view, drawn with OpenGL 1.1 immediate mode in the
// unit square like the other layers, by the figures' own rules: the colour
// of a point is the one a saved figure gives it (the colormap over the
// field's magnitude), and the arrowheads are placed and sized by the
// figures' arrow rule.

// The colour of streamline points by the field's magnitude, as a saved
// figure with "colour by magnitude" has it.
class MagnitudeColouring {
public:
    explicit MagnitudeColouring(corvane::RegularGridField const& field);

    corvane::render::Colour colour_at(corvane::Point2 p) const { return m_figure->colour_at(p); }
    // Whether the field has magnitudes to colour by; the range and the
    // magnitude at a point (NaN in masked cells) are meaningful only then.
    bool ready() const { return m_figure.has_value(); }
    double low() const { return m_figure->range_low(); }
    double high() const { return m_figure->range_high(); }
    double magnitude_at(corvane::Point2 p) const { return m_figure->magnitude_at(p); }
    // Sets the OpenGL colour of p.
    void apply(corvane::Point2 p) const;

private:
    std::optional<corvane::render::Figure> m_figure;
};

// The arrowheads of the streamlines, for a line width and an arrow size in
// domain units: placed again only when the streamlines or the sizes change.
// The view's heads are at least 4 line widths long and 0.4 of that to each
// side (so more than 3 line widths across), bigger than a saved figure's
// least heads: on screen a line is a few pixels wide, and a head of 2.5
// widths is hardly told from the line's own pixels.
class StreamlineArrows {
public:
    // `placement` only tells one placement from the next.
    std::vector<corvane::render::Arrow> const& Place(void const* placement, corvane::PlacementGeometry const& geometry,
                                                     double separatingDistance, double lineWidth, double scale);

private:
    struct Key {
        void const* placement = nullptr;
        std::size_t streamlines = 0, lastPoints = 0;
        double separatingDistance = 0, lineWidth = 0, scale = 0;
        friend bool operator==(Key const&, Key const&) = default;
    };
    Key m_key;
    std::vector<corvane::render::Arrow> m_arrows;
};

// One filled triangle per arrowhead, in the current colour or each in the
// colour of its centre.
void DrawStreamlineArrowsGL(std::vector<corvane::render::Arrow> const& arrows, double domainWidth, double domainHeight,
                            MagnitudeColouring const* colouring);
