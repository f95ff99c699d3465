/*
 * Resamples a longitude/latitude flow grid onto a sinusoidal projection and carries streamlines
 * traced there back to the original grid. sinusoidal_view validates the grid's extent, sizes the
 * projected grid from its widest row, then fills each node from the source row of the same
 * latitude. streamlines_on reverses the mapping point by point through to_lon_lat, so it must be
 * given the central longitude that came with the view's field.
 */
#include "geographic/sinusoidal_view.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>

namespace corvane::geographic {

namespace {

constexpr double radians_per_degree = std::numbers::pi / 180.0;
// A latitude whose cosine is below this is a pole: no meridian spacing.
constexpr double pole_cosine = 1e-9;

std::string degrees_text(double value) {
    // std::to_string writes six decimals, so 90.5 arrives as "90.500000" and leaves as "90.5". For
    // 90 the trimming stops at the point, which keeps the zero of "90" itself.
    std::string text = std::to_string(value);
    while (text.size() > 1 && text.back() == '0') text.pop_back();
    if (!text.empty() && text.back() == '.') text.pop_back();
    return text;
}

}  // namespace

Point2 to_lon_lat(Point2 p, double central_longitude) {
    // At latitude 60 the cosine is 0.5, so x = 10 lies 20 degrees from the central meridian. At a
    // pole x is ignored, which avoids dividing by almost zero.
    double const c = std::cos(p.y * radians_per_degree);
    return {central_longitude + (c > pole_cosine ? p.x / c : 0.0), p.y};
}

SinusoidalView sinusoidal_view(RegularGridField const& lon_lat) {
    // Every early return leaves the field null and sets the error, so the view tests false.
    SinusoidalView view;
    if (!lon_lat.has_frame()) {
        view.error = "a field without coordinates (a .vec file) has no longitude and latitude";
        return view;
    }
    DataFrame const& frame = lon_lat.frame();
    std::int32_t const nx = lon_lat.x_samples();
    std::int32_t const ny = lon_lat.y_samples();
    double const lat_low = frame.origin_y;
    double const lat_high = frame.origin_y + (ny - 1) * frame.spacing_y;
    double const lon_span = (nx - 1) * frame.spacing_x;
    // The rounding of a grid computed to end at a pole is no error.
    double const slack = 1e-9 * (lat_high - lat_low);
    if (lat_low < -90.0 - slack || lat_high > 90.0 + slack) {
        view.error = "the latitudes (the y coordinates) run from " + degrees_text(lat_low) + " to " +
                     degrees_text(lat_high) + ", beyond -90 to 90 degrees";
        return view;
    }
    // A global grid may repeat its first meridian at its end.
    if (lon_span > 360.0 + frame.spacing_x) {
        view.error = "the longitudes (the x coordinates) span " + degrees_text(lon_span) + " degrees, more than a turn";
        return view;
    }

    std::vector<double> cosines(static_cast<std::size_t>(ny)), sines(static_cast<std::size_t>(ny));
    double widest = 0.0;
    for (std::int32_t j = 0; j < ny; ++j) {
        // The clamp stops a row that the slack let past a pole from getting a negative cosine.
        double const lat = std::clamp(lat_low + j * frame.spacing_y, -90.0, 90.0) * radians_per_degree;
        cosines[static_cast<std::size_t>(j)] = std::cos(lat);
        sines[static_cast<std::size_t>(j)] = std::sin(lat);
        widest = std::max(widest, std::cos(lat));
    }
    // Without this check the projected columns would have practically no spacing.
    if (!(widest > pole_cosine)) {
        view.error = "every row lies at a pole";
        return view;
    }
    // The middle meridian as a column index, fractional for an even count: 1.5 for four columns.
    double const half_columns = 0.5 * (nx - 1);
    view.central_longitude = frame.origin_x + half_columns * frame.spacing_x;
    DataFrame const projected{-half_columns * frame.spacing_x * widest, frame.origin_y, frame.spacing_x * widest,
                              frame.spacing_y};

    double const nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<Vector2> samples(static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny));
    std::vector<std::uint8_t> mask(samples.size(), 0);
    std::size_t masked = 0;
    for (std::int32_t j = 0; j < ny; ++j) {
        double const c = cosines[static_cast<std::size_t>(j)];
        // The sine weights the meridians' turn: at 30 degrees north, one radian east of the
        // centre, a flow of u = 0, v = 1 gets an x speed of -0.5.
        double const s = sines[static_cast<std::size_t>(j)];
        for (std::int32_t i = 0; i < nx; ++i) {
            std::size_t const k =
                static_cast<std::size_t>(j) * static_cast<std::size_t>(nx) + static_cast<std::size_t>(i);
            // Nodes at a pole or beyond the outer meridians keep this NaN and are masked below.
            Vector2 value{nan, nan};
            if (c > pole_cosine) {
                double const x = projected.origin_x + i * projected.spacing_x;
                double const from_centre = x / c;  // degrees of longitude from lon0
                // The fractional source column. With five columns 10 degrees apart and an
                // equatorial row, the row at latitude 60 maps i = 3 to column 4, while i = 4 maps
                // to 6 and stays masked.
                double const g = half_columns + from_centre / frame.spacing_x;
                double const slack = 1e-9 * (nx - 1);
                if (g >= -slack && g <= (nx - 1) + slack) {
                    double const gc = std::clamp(g, 0.0, static_cast<double>(nx - 1));
                    // Capping at nx - 2 keeps i0 + 1 within the row; the last column is reached
                    // with t = 1.
                    std::int32_t const i0 = std::min(static_cast<std::int32_t>(gc), nx - 2);
                    double const t = gc - i0;
                    Vector2 const a = lon_lat.sample(i0, j);
                    Vector2 const b = lon_lat.sample(i0 + 1, j);
                    // Both grids share their latitudes, so interpolating along the row is enough.
                    // A NaN in either sample carries through, even at t = 0.
                    double const u = a.x + t * (b.x - a.x);
                    double const v = a.y + t * (b.y - a.y);
                    // d/dt of x = (lon - lon0) cos(lat): the eastward speed,
                    // less the turn of the meridians away from lon0.
                    value = {u - from_centre * radians_per_degree * s * v, v};
                }
            }
            if (std::isnan(value.x) || std::isnan(value.y)) {
                value = {nan, nan};
                mask[k] = 1;
                ++masked;
            }
            samples[k] = value;
        }
    }
    if (masked == samples.size()) {
        view.error = "no node of the lon/lat grid has flow to place streamlines in";
        return view;
    }
    if (masked == 0) mask.clear();
    view.field = std::make_unique<RegularGridField>(std::move(samples), nx, ny, projected, std::move(mask));
    return view;
}

std::vector<std::vector<Point2>> streamlines_on(RegularGridField const& lon_lat, RegularGridField const& view_field,
                                                double central_longitude,
                                                std::vector<std::vector<Point2>> const& view_streamlines) {
    DomainRectangle const box = lon_lat.bounding_box();
    std::vector<std::vector<Point2>> mapped;
    mapped.reserve(view_streamlines.size());
    for (std::vector<Point2> const& line : view_streamlines) {
        std::vector<Point2>& out = mapped.emplace_back();
        out.reserve(line.size());
        for (Point2 const p : line) {
            // The two fields have different frames, so each point passes through view data
            // coordinates and longitude/latitude before reaching the domain units of lon_lat.
            Point2 const q = lon_lat.data_to_domain(to_lon_lat(view_field.domain_to_data(p), central_longitude));
            out.push_back({std::clamp(q.x, box.min_corner.x, box.max_corner.x),
                           std::clamp(q.y, box.min_corner.y, box.max_corner.y)});
        }
    }
    return mapped;
}

}  // namespace corvane::geographic
