#pragma once

#include "geometry/point.h"

// One element of the document's arrows grid, already in unit-square
// coordinates: the document computes the grid from the field, the view draws
// it.
struct Arrow {
    corvane::Point2 tail;
    corvane::Point2 head;
};
