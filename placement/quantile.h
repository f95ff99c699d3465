#pragma once

#include <algorithm>
#include <cstddef>
#include <limits>
#include <vector>

namespace corvane::detail {

struct Unchanged {
    double operator()(double v) const { return v; }
};

// The q-quantile of f(values) for an increasing f, interpolated between the
// two nearest order statistics; f is applied to those two only.
template <class Increasing = Unchanged>
double quantile(std::vector<double>& values, double q, Increasing f = {}) {
    if (values.empty()) return std::numeric_limits<double>::quiet_NaN();
    double const position = q * static_cast<double>(values.size() - 1);
    auto const low = static_cast<std::size_t>(position);
    std::nth_element(values.begin(), values.begin() + static_cast<long>(low), values.end());
    double const a = f(values[low]);
    if (low + 1 >= values.size()) return a;
    double const b = f(*std::min_element(values.begin() + static_cast<long>(low) + 1, values.end()));
    return a + (b - a) * (position - static_cast<double>(low));
}

// The same as quantile for a q near 1 over many values, faster: only the
// values above a bound taken from every 16th of them are ordered.
template <class Increasing = Unchanged>
double upper_quantile(std::vector<double>& values, double q, Increasing f = {}) {
    std::size_t const n = values.size();
    if (n < 65536) return quantile(values, q, f);
    double const position = q * static_cast<double>(n - 1);
    auto const low = static_cast<std::size_t>(position);
    std::size_t const wanted = n - low;  // the values from rank low up
    std::vector<double> sparse;
    sparse.reserve(n / 16 + 1);
    for (std::size_t k = 0; k < n; k += 16) sparse.push_back(values[k]);
    // A bound with about twice the wanted values above it.
    std::size_t const margin = std::min(sparse.size() - 1, 2 * wanted / 16 + 1);
    auto const at = sparse.end() - 1 - static_cast<long>(margin);
    std::nth_element(sparse.begin(), at, sparse.end());
    double const bound = *at;
    std::vector<double> top;
    for (double const v : values)
        if (v >= bound) top.push_back(v);
    if (top.size() < wanted) return quantile(values, q, f);  // the sparse values misled: order them all
    // Every value left out lies below every value kept.
    std::size_t const rank = low - (n - top.size());
    std::nth_element(top.begin(), top.begin() + static_cast<long>(rank), top.end());
    double const a = f(top[rank]);
    if (rank + 1 >= top.size()) return a;
    double const b = f(*std::min_element(top.begin() + static_cast<long>(rank) + 1, top.end()));
    return a + (b - a) * (position - static_cast<double>(low));
}

}  // namespace corvane::detail
