#pragma once

#include <QPixmap>

// Images of the figure toolbar (16 × 15): Colour by magnitude, Arrows along
// streamlines.
QPixmap FigureToolbarImage(int index);
