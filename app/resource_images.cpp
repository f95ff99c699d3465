/*
 * Paints the toolbar and icon pictures at run time. The two public functions choose a draw
 * function and hand it to painted(), which runs it with an antialiased painter on a transparent
 * pixmap. Coordinates are pixels of that pixmap, 16 by 15 for the toolbar and 32 by 32 for icons,
 * so a draw function fits just one of the two sizes. The draw functions share the colours below
 * but no painter state, and some rely on a new painter having no brush. QPixmap needs the Qt GUI
 * application to exist before either function is called.
 */
#include "app/resource_images.h"

#include <QPainter>
#include <QPainterPath>

#include "app/resource.h"

// The images are drawn rather than shipped as bitmaps: they stay sharp at
// any size and need no image files beside the program.

namespace {

QColor const ink(0, 0, 0);
QColor const blue(31, 47, 122);
QColor const light_blue(128, 128, 255);
QColor const red(255, 0, 0);
QColor const green(0, 128, 0);
QColor const folder(214, 176, 58);

void draw_open(QPainter& p) {
    p.setPen(QPen(ink, 1));
    p.setBrush(folder);
    // Half-pixel corners put the one-pixel outline on whole pixels: the left edge at 1.5 covers 1
    // to 2, so antialiasing does not blur it.
    p.drawPolygon(QPolygonF({{1.5, 3.5}, {6.5, 3.5}, {7.5, 5.5}, {13.5, 5.5}, {13.5, 12.5}, {1.5, 12.5}}));
    p.setBrush(folder.lighter(130));
    p.drawPolygon(QPolygonF({{3.5, 7.5}, {15.5, 7.5}, {13.5, 12.5}, {1.5, 12.5}}));
}

void draw_copy(QPainter& p) {
    p.setPen(QPen(ink, 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(1.5, 1.5, 8, 9));
    // Drawn second, so its white fill hides the overlapped corner of the sheet behind.
    p.drawRect(QRectF(6.5, 4.5, 8, 9));
    p.setPen(QPen(blue, 1));
    for (double y : {7.5, 9.5, 11.5}) p.drawLine(QPointF(8.5, y), QPointF(12.5, y));
}

void draw_streamlines(QPainter& p) {
    p.setPen(QPen(ink, 1.2));
    for (double y : {3.0, 7.5, 12.0}) {
        QPainterPath path(QPointF(1, y + 1));
        path.cubicTo(QPointF(5, y - 2), QPointF(10, y + 3), QPointF(15, y - 1));
        p.drawPath(path);
    }
}

void draw_triangulation(QPainter& p) {
    p.setPen(QPen(light_blue.darker(130), 1));
    QPointF const a(1.5, 13.5), b(8, 1.5), c(14.5, 13.5), d(8, 9);
    p.drawPolygon(QPolygonF({a, b, c}));
    p.drawLine(a, d);
    p.drawLine(b, d);
    p.drawLine(c, d);
}

void draw_priority_queue(QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(red);
    p.drawEllipse(QPointF(4, 4), 2, 2);
    p.drawEllipse(QPointF(11, 5), 2, 2);
    p.drawEllipse(QPointF(6, 11), 2, 2);
    p.drawEllipse(QPointF(12, 11.5), 1.5, 1.5);
}

void draw_biggest_cavity(QPainter& p) {
    p.setPen(QPen(green, 1.2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(8, 7.5), 6, 6);
    p.setPen(Qt::NoPen);
    p.setBrush(green);
    p.drawEllipse(QPointF(8, 7.5), 1.5, 1.5);
}

void draw_arrows(QPainter& p) {
    p.setPen(QPen(QColor(128, 128, 128), 1));
    for (double y : {4.5, 11.5}) {
        p.drawLine(QPointF(2, y), QPointF(11, y));
        p.setBrush(ink);
        p.setPen(Qt::NoPen);
        p.drawPolygon(QPolygonF({{10, y - 3}, {15, y}, {10, y + 3}}));
        // The head switched the pen off; without this the second shaft, at 11.5, would not be
        // drawn.
        p.setPen(QPen(QColor(128, 128, 128), 1));
    }
}

void draw_about(QPainter& p) {
    p.setPen(QPen(blue, 1));
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(1.5, 1, 13, 13));
    p.setPen(Qt::NoPen);
    p.setBrush(blue);
    p.drawRect(QRectF(7, 6, 2, 5.5));
    p.drawEllipse(QPointF(8, 4), 1.1, 1.1);
}

QPixmap painted(QSize size, void (*draw)(QPainter&)) {
    QPixmap pixmap(size);
    // A new QPixmap has undefined content, so it is cleared before drawing.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    draw(painter);
    return pixmap;
}

// The same picture as desktop/corvane.svg.
void draw_application_icon(QPainter& p) {
    p.setPen(QPen(blue, 1.5));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(1.5, 1.5, 29, 29), 3, 3);
    p.setPen(QPen(ink, 2, Qt::SolidLine, Qt::RoundCap));
    // drawPath fills open curves too, up to the chord between their ends; with no brush just the
    // line is painted.
    p.setBrush(Qt::NoBrush);
    for (double y : {9.0, 16.0, 23.0}) {
        QPainterPath path(QPointF(5, y));
        path.cubicTo(QPointF(11, y - 5), QPointF(19, y + 5), QPointF(27, y - 1));
        p.drawPath(path);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(green);
    // Sits halfway between the first two lines: (9 + 16) / 2 = 12.5.
    p.drawEllipse(QPointF(16, 12.5), 2, 2);
}

// The same picture as desktop/application-x-corvane-vec.svg.
void draw_document_icon(QPainter& p) {
    p.setPen(QPen(blue, 1.5));
    p.setBrush(Qt::white);
    p.drawPolygon(QPolygonF({{6, 1.5}, {21, 1.5}, {27, 7.5}, {27, 30.5}, {6, 30.5}}));
    p.drawPolyline(QPolygonF({{21, 1.5}, {21, 7.5}, {27, 7.5}}));
    p.setPen(QPen(ink, 1.5, Qt::SolidLine, Qt::RoundCap));
    for (double y : {12.0, 26.0}) {
        p.drawLine(QPointF(10, y), QPointF(16, y));
        p.drawPolyline(QPolygonF({{14, y - 2}, {16, y}, {14, y + 2}}));
    }
    p.drawLine(QPointF(10, 19), QPointF(15, 16));
    p.drawLine(QPointF(19, 14), QPointF(23, 19));
}

}  // namespace

QPixmap ToolbarImage(int index) {
    // The position in this table is the image number, so reordering it changes the buttons. Index
    // 0 is the folder and 7 the last entry; -1 or 8 gives a null pixmap.
    static void (*const draw[])(QPainter&) = {draw_open,          draw_copy,           draw_streamlines,
                                              draw_triangulation, draw_priority_queue, draw_biggest_cavity,
                                              draw_arrows,        draw_about};
    if (index < 0 || index >= static_cast<int>(std::size(draw))) return {};
    return painted(QSize(16, 15), draw[index]);
}

QPixmap IconImage(UINT id) {
    // An id other than IDR_corvaneTYPE gets the application icon, so an unknown id does not yield
    // a null pixmap.
    return painted(QSize(32, 32), id == IDR_corvaneTYPE ? draw_document_icon : draw_application_icon);
}
