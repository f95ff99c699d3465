#include "display/colour_bar.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace render = corvane::render;

namespace {

// Logical pixels, scaled by the device pixel ratio.
constexpr double gap = 10.0;        // between the picture and the bar
constexpr double bar_width = 16.0;  // the bar itself
constexpr double tick_length = 4.0;
constexpr double label_gap = 3.0;      // between a tick and its label
constexpr double right_margin = 6.0;   // after the widest label
constexpr double tick_spacing = 40.0;  // the least room per interval between ticks

QString LabelOf(std::string const& text) { return QString::fromStdString(text); }

}  // namespace

ColourBar::ColourBar(double low, double high, render::Colormap colormap, QFont const& font, double pixelRatio)
    : m_low(low), m_high(high), m_colormap(colormap), m_font(font), m_ratio(pixelRatio > 0 ? pixelRatio : 1.0) {}

render::Ticks const& ColourBar::TicksFor(int barHeight) const {
    if (barHeight == m_ticksHeight) return m_ticks;
    m_ticksHeight = barHeight;
    if (Constant()) {
        // One label, the value every magnitude has.
        m_ticks = {{m_high}, {QString::number(m_high, 'g', 6).toStdString()}, {}};
        return m_ticks;
    }
    int const intervals = std::max(2, static_cast<int>(barHeight / (tick_spacing * m_ratio)));
    m_ticks = render::locate_ticks(m_low, m_high, intervals);
    return m_ticks;
}

int ColourBar::Width() const {
    // The widest label of any bar height: the fewest intervals give the
    // fewest decimals, the most the longest labels; a generous bar is
    // measured, so that the width does not follow every resize.
    QFontMetrics const metrics(m_font);
    int widest = 0;
    for (int intervals : {2, 9}) {
        render::Ticks const ticks = Constant() ? TicksFor(0) : render::locate_ticks(m_low, m_high, intervals);
        for (std::string const& label : ticks.labels)
            widest = std::max(widest, metrics.horizontalAdvance(LabelOf(label)));
        widest = std::max(widest, metrics.horizontalAdvance(LabelOf(ticks.offset)));
    }
    double const logical = gap + bar_width + tick_length + label_gap + widest + right_margin;
    return static_cast<int>(std::ceil(logical * m_ratio));
}

QImage ColourBar::Paint(Viewport const& panel, int barBottom, int barTop) const {
    int const width = panel.right - panel.left;
    int const height = panel.top - panel.bottom;
    QImage image(std::max(width, 1), std::max(height, 1), QImage::Format_RGBA8888);
    image.fill(Qt::white);
    int const barHeight = barTop - barBottom;
    if (width <= 0 || height <= 0 || barHeight < 2) return image;

    QPainter painter(&image);
    // Image rows count from the top; the bar's rows from the panel's bottom.
    int const top = height - (barTop - panel.bottom);
    int const left = static_cast<int>(std::lround(gap * m_ratio));
    int const right = left + static_cast<int>(std::lround(bar_width * m_ratio));
    for (int row = 0; row < barHeight; ++row) {
        double const position = Constant() ? 0.0 : (barHeight - 1 - row + 0.5) / barHeight;
        render::Colour const c = render::colormap_colour(m_colormap, position);
        painter.setPen(QColor(c.r, c.g, c.b));
        painter.drawLine(left, top + row, right - 1, top + row);
    }
    painter.setPen(QPen(Qt::black, 0));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(left, top, right - left - 1, barHeight - 1);

    QFont font = m_font;
    if (font.pointSizeF() > 0) font.setPointSizeF(font.pointSizeF() * m_ratio);
    else font.setPixelSize(static_cast<int>(font.pixelSize() * m_ratio));
    painter.setFont(font);
    QFontMetrics const metrics(font);
    render::Ticks const& ticks = TicksFor(barHeight);
    int const tick = static_cast<int>(std::lround(tick_length * m_ratio));
    int const textLeft = right + tick + static_cast<int>(std::lround(label_gap * m_ratio));
    for (std::size_t k = 0; k < ticks.values.size(); ++k) {
        double const f = Constant() ? 0.5 : (ticks.values[k] - m_low) / (m_high - m_low);
        int const y = top + static_cast<int>(std::lround((1.0 - f) * (barHeight - 1)));
        painter.drawLine(right, y, right + tick - 1, y);
        QString const label = LabelOf(ticks.labels[k]);
        painter.drawText(textLeft, y + (metrics.ascent() - metrics.descent()) / 2, label);
    }
    if (!ticks.offset.empty())
        painter.drawText(left, std::max(metrics.ascent(), top - metrics.descent() - 2), LabelOf(ticks.offset));
    painter.end();
    return image;
}

void DrawColourBarGL(QImage const& image, Viewport const& panel) {
    int const width = panel.right - panel.left;
    int const height = panel.top - panel.bottom;
    if (width <= 0 || height <= 0 || image.width() != width || image.height() != height) return;
    glViewport(panel.left, panel.bottom, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluOrtho2D(0, width, 0, height);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glRasterPos2i(0, 0);
    // OpenGL takes the rows bottom first.
    QImage const rows = image.mirrored(false, true);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glDrawPixels(width, height, GL_RGBA, GL_UNSIGNED_BYTE, rows.constBits());
    glPopMatrix();
}
