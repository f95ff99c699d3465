#include "app/figure_toolbar_images.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

// Drawn like the images of the first toolbar, so the two look alike.

namespace {

// A streamline whose colour runs from dark violet to yellow, as the
// colormap does from low to high magnitude.
void draw_colour_by_magnitude(QPainter& p) {
    QLinearGradient gradient(QPointF(1, 0), QPointF(15, 0));
    gradient.setColorAt(0.0, QColor(68, 1, 84));
    gradient.setColorAt(0.5, QColor(33, 145, 140));
    gradient.setColorAt(1.0, QColor(253, 231, 37));
    p.setPen(QPen(QBrush(gradient), 2.5, Qt::SolidLine, Qt::RoundCap));
    for (double y : {4.0, 11.0}) {
        QPainterPath path(QPointF(1.5, y + 1));
        path.cubicTo(QPointF(5, y - 2), QPointF(10, y + 3), QPointF(14.5, y - 1));
        p.drawPath(path);
    }
}

// A streamline with two heads along it.
void draw_streamline_arrows(QPainter& p) {
    p.setPen(QPen(QColor(0, 0, 0), 1.2));
    QPainterPath path(QPointF(1, 10));
    path.cubicTo(QPointF(5, 2), QPointF(10, 14), QPointF(15, 5));
    p.drawPath(path);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0));
    p.drawPolygon(QPolygonF({{2.5, 4.5}, {7, 5.5}, {3.5, 8.5}}));
    p.drawPolygon(QPolygonF({{10, 10.5}, {14.5, 8}, {13.5, 12.5}}));
}

}  // namespace

QPixmap FigureToolbarImage(int index) {
    static void (*const draw[])(QPainter&) = {draw_colour_by_magnitude, draw_streamline_arrows};
    if (index < 0 || index >= static_cast<int>(std::size(draw))) return {};
    QPixmap pixmap(QSize(16, 15));
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    draw[index](painter);
    return pixmap;
}
