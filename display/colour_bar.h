#pragma once

#include <QFont>
#include <QImage>

#include "display/viewport.h"
#include "render/colormap.h"
#include "render/ticks.h"

// The colour bar the view shows beside the picture while the streamlines are
// coloured by magnitude: the colormap from the range's low end (at the
// bottom of the picture) to its high end (at its top), with ticks at round
// magnitudes (render/ticks.h) and their labels. It is painted into an image
// with QPainter and put into the framebuffer with glDrawPixels, so that the
// view needs nothing beyond OpenGL 1.1 for it.
class ColourBar {
public:
    // An empty range (low == high, a constant magnitude) is one colour, the
    // colormap's low end, with one label.
    ColourBar(double low, double high, corvane::render::Colormap colormap, QFont const& font, double pixelRatio);

    // The panel's width in device pixels: the gap to the picture, the bar,
    // the ticks and the widest label.
    int Width() const;
    // The panel as an image of `panel`'s size, the bar spanning the rows of
    // the client area from `barBottom` to `barTop` (device pixels from the
    // bottom, as a Viewport has them).
    QImage Paint(Viewport const& panel, int barBottom, int barTop) const;

    bool Constant() const { return !(m_high > m_low); }
    corvane::render::Ticks const& TicksFor(int barHeight) const;

private:
    double m_low, m_high;
    corvane::render::Colormap m_colormap;
    QFont m_font;
    double m_ratio;
    mutable corvane::render::Ticks m_ticks;
    mutable int m_ticksHeight = -1;
};

// Draws the panel's image at its place in the client area, over whatever
// viewport and projection were set, which it leaves reset to the panel.
void DrawColourBarGL(QImage const& image, Viewport const& panel);
