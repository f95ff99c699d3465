#include "render/ticks.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace corvane::render {

namespace {

// A step of mantissa (1, 2 or 5) times 10^exponent.
struct Step {
    int mantissa;
    int exponent;
    double size() const { return mantissa * std::pow(10.0, exponent); }
    Step smaller() const {
        if (mantissa == 5) return {2, exponent};
        if (mantissa == 2) return {1, exponent};
        return {5, exponent - 1};
    }
};

// Beyond this a multiple of a step is no longer an exact integer.
constexpr double largest_exact = 9007199254740992.0;  // 2^53

// k steps as the double nearest the decimal: the integer k * mantissa, exact,
// scaled by an exact power of ten, so one rounding in all.
double multiple(long long k, Step step) {
    double const n = static_cast<double>(k) * step.mantissa;
    if (step.exponent >= 0) return n * std::pow(10.0, step.exponent);
    return n / std::pow(10.0, -step.exponent);
}

std::vector<double> multiples_inside(double low, double high, Step step) {
    double const size = step.size();
    // Ticks at the ends count even when rounding put them a hair outside.
    double const first = std::ceil(low / size - 1e-9), last = std::floor(high / size + 1e-9);
    if (!(std::max(std::abs(first), std::abs(last)) * step.mantissa < largest_exact)) return {};
    std::vector<double> values;
    for (double k = first; k <= last; ++k) values.push_back(multiple(static_cast<long long>(k), step));
    return values;
}

// The common offset of the values, when they share four leading digits or
// more and do not straddle zero: the shared digits, the rest zero.
double common_offset(double low, double high) {
    if (low == high || (low <= 0.0 && high >= 0.0)) return 0.0;
    double const a = std::min(std::abs(low), std::abs(high)), b = std::max(std::abs(low), std::abs(high));
    double const sign = low > 0.0 ? 1.0 : -1.0;
    int const top = static_cast<int>(std::ceil(std::log10(b)));
    // The highest power of ten at which the two differ, and (when they
    // differ by very little there) the one where they differ by more than 1.
    auto lead = [](double v, int p) { return std::floor(v / std::pow(10.0, p)); };
    int p = top;
    while (p > -330 && lead(a, p) == lead(b, p)) --p;
    if ((b - a) / std::pow(10.0, p + 1) <= 1e-2) {
        p = top;
        while (p > -330 && lead(b, p) - lead(a, p) <= 1.0) --p;
    }
    double const shared = lead(b, p + 1);
    if (shared < 1000.0) return 0.0;
    return sign * (p + 1 >= 0 ? shared * std::pow(10.0, p + 1) : shared / std::pow(10.0, -(p + 1)));
}

std::string printed(char const* format, auto... values) {
    std::array<char, 64> text;
    std::snprintf(text.data(), text.size(), format, values...);
    return text.data();
}

// "4.5e6", "-2e-3", "7": the offset as its own label, in %g's precision.
std::string offset_text(double value) {
    int const e = static_cast<int>(std::floor(std::log10(std::abs(value))));
    double const s = std::round(value / std::pow(10.0, e) * 1e10) / 1e10;
    std::string const significand = printed("%.10g", s);
    return e == 0 ? significand : significand + "e" + std::to_string(e);
}

// The fewest decimals that show every scaled value to a thousandth of the
// labels' range.
int decimals_for(std::vector<double> const& scaled) {
    auto const [lo, hi] = std::minmax_element(scaled.begin(), scaled.end());
    double range = *hi - *lo;
    if (range == 0.0) range = std::max(std::abs(*lo), std::abs(*hi));
    if (range == 0.0) range = 1.0;
    int const range_power = static_cast<int>(std::floor(std::log10(range)));
    double const threshold = 1e-3 * std::pow(10.0, range_power);
    int decimals = std::max(0, 3 - range_power);
    for (; decimals >= 0; --decimals) {
        double const scale = std::pow(10.0, decimals);
        bool const enough = std::all_of(scaled.begin(), scaled.end(), [&](double v) {
            return std::abs(v - std::round(v * scale) / scale) < threshold;
        });
        if (!enough) break;
    }
    return decimals + 1;
}

}  // namespace

Ticks locate_ticks(double low, double high, int max_intervals) {
    Ticks ticks;
    if (!(std::isfinite(low) && std::isfinite(high) && high > low)) return ticks;
    double const raw = (high - low) / std::max(1, max_intervals);
    if (!(raw > 0.0) || !std::isfinite(raw)) return ticks;
    Step step{1, static_cast<int>(std::floor(std::log10(raw)))};
    // The smallest 1, 2, 5 or 10 times 10^exponent not below raw.
    for (int const m : {1, 2, 5, 10}) {
        if (m * std::pow(10.0, step.exponent) >= raw) {
            step = m == 10 ? Step{1, step.exponent + 1} : Step{m, step.exponent};
            break;
        }
    }
    ticks.values = multiples_inside(low, high, step);
    for (int tries = 0; tries < 3 && ticks.values.size() < 2; ++tries) {
        step = step.smaller();
        ticks.values = multiples_inside(low, high, step);
    }
    if (ticks.values.size() < 2) {
        ticks.values.clear();
        return ticks;
    }

    double const offset = common_offset(ticks.values.front(), ticks.values.back());
    double const largest = std::max(std::abs(ticks.values.front()), std::abs(ticks.values.back()));
    double const spread = offset != 0.0 ? high - low : largest;
    int power = spread == 0.0 ? 0 : static_cast<int>(std::floor(std::log10(spread)));
    if (power > -5 && power < 6) power = 0;

    std::vector<double> scaled;
    scaled.reserve(ticks.values.size());
    for (double const v : ticks.values) scaled.push_back((v - offset) / std::pow(10.0, power));
    int const decimals = decimals_for(scaled);
    for (double v : scaled) {
        if (std::abs(v) < 1e-8) v = 0.0;  // never "-0"
        ticks.labels.push_back(printed("%.*f", decimals, v));
    }
    if (power != 0) ticks.offset = "1e" + std::to_string(power);
    if (offset != 0.0) ticks.offset += (offset > 0.0 ? "+" : "") + offset_text(offset);
    return ticks;
}

}  // namespace corvane::render
