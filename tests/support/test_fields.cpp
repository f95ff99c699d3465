#include "support/test_fields.h"

#include <utility>

namespace corvane::testing {

RegularGridField sampled_field(std::int32_t x_samples, std::int32_t y_samples,
                               std::function<Vector2(double x, double y)> const& f) {
    std::vector<Vector2> samples(static_cast<std::size_t>(x_samples) * static_cast<std::size_t>(y_samples));
    // The nodes lie where the field itself puts them: its domain rule gives
    // the width and height.
    RegularGridField const shape(samples, x_samples, y_samples);
    double const width = shape.width();
    double const height = shape.height();
    for (std::int32_t j = 0; j < y_samples; ++j)
        for (std::int32_t i = 0; i < x_samples; ++i)
            samples[static_cast<std::size_t>(j) * x_samples + i] =
                f(i * width / (x_samples - 1), j * height / (y_samples - 1));
    return RegularGridField(std::move(samples), x_samples, y_samples);
}

}  // namespace corvane::testing
