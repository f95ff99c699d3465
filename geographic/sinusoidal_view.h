#pragma once

#include <memory>
#include <string>
#include <vector>

#include "field/regular_grid_field.h"

// A field on longitude and latitude in degrees, seen in the sinusoidal
// projection x = (lon - lon0) cos(lat), y = lat: there a degree of x and a
// degree of y are the same length on the ground (a degree of latitude, about
// 111 km), so streamlines placed evenly in it are evenly spaced on the
// ground, and mapped back they lie on the lon/lat field where they belong.

namespace corvane::geographic {

struct SinusoidalView {
    // The field resampled on a grid of the projection as fine as the lon/lat
    // grid at its latitude nearest the equator, with the same counts of
    // columns and rows; nodes outside the lon/lat grid's meridians (and at a
    // pole) masked. Its velocity is the lon/lat field's, eastward u and
    // northward v in lengths on the ground, carried into the projection.
    std::unique_ptr<RegularGridField> field;
    double central_longitude = 0.0;  // lon0, the grid's middle meridian
    std::string error;               // why there is no view
    explicit operator bool() const { return field != nullptr; }
};

// A point of a view's data coordinates (x, y) as (lon, lat).
Point2 to_lon_lat(Point2 p, double central_longitude);

// The view of `lon_lat`, whose frame's x is longitude and y latitude in
// degrees; an error for a field without a frame, latitudes beyond ±90 or
// longitudes spanning more than a turn.
SinusoidalView sinusoidal_view(RegularGridField const& lon_lat);

// Streamlines in the domain units of the view's field, in `lon_lat`'s domain
// units (kept inside its domain against the rounding of the way back).
std::vector<std::vector<Point2>> streamlines_on(RegularGridField const& lon_lat, RegularGridField const& view_field,
                                                double central_longitude,
                                                std::vector<std::vector<Point2>> const& view_streamlines);

}  // namespace corvane::geographic
