#pragma once

#include <QPixmap>

#include "frame/afx_ids.h"

// Image n of toolbar bitmap 128 (16 × 15): Open, Copy, Streamlines,
// Triangulation, Priority queue, Biggest cavity, Arrows, About.
QPixmap ToolbarImage(int index);

// Icon 128 (the application, 32 × 32) or 129 (a vector field document).
QPixmap IconImage(UINT id);
