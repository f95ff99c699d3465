// The whole placement on small fields made from the fuzzer's bytes, with
// parameters anywhere in the ranges the options admit. Every run must end,
// keep every streamline point in the domain, leave a valid triangulation and
// queue only centres in the domain; and stepping through the placement one
// streamline at a time must give the same streamlines as the whole run.
// User seeds must come first, in their order, each line through its seed.
//
// Input layout, read from the front (missing bytes read as 0):
//   nx, ny              1 byte each: grid counts 2 + b % 31 (2 to 32)
//   separating distance 2 bytes u: 51.2 down to 0.512, uniform in
//                       (u * 40503) mod 65536; the work grows as the inverse
//                       square of the distance, and the odd factor keeps the
//                       values mutations like best (0xffff, 0xff00) away from
//                       the slowest corner, which has its own tests.
//                       That corner is also the largest: at 0.512 with ratio
//                       1, sampling step 0 and integration step 0.1 an even
//                       placement holds about 5 million samples, under 0.9 GB
//                       and 1.4 GB under the sanitizers (a 2 GB limit holds)
//   saturation ratio    1 byte: 10^(b / 255), 1 to 10
//   sampling step       1 byte: b % 6
//   integration step    2 bytes: 0.1 * 100^(u / 65535), 0.1 to 10
//   base field          1 byte: b % 8, one of the analytic fields below
//   scale               1 byte: the base is multiplied by 2^min(1000, 8 * (int8) b)
//   compare stepping    1 byte: odd runs the stepping mode too; bit 1 set
//                       places in even mode (so the older inputs keep
//                       their meaning where it is clear); bit 2 set keeps
//                       user seeds only the stopping distance clear, as a
//                       series' carried lines; bit 3 set gives the field a
//                       mask; bits 4 to 6, with a mask, fill its gaps up
//                       to that many nodes wide first
//   per sample, row by row: 1 selector byte (b % 8, see sample_value), then
//   that selector's value bytes. With a mask, a selector byte of 0xc0 or
//   more masks its node (its value bytes are read all the same).
//   direction           1 byte: b % 3, both, forward or backward
//   user seeds          1 byte: b % 9 of them; each 1 selector byte (b % 4,
//                       see user_seed), then its value bytes
// An input that ends before the direction places as it always did.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <numbers>
#include <optional>
#include <vector>

#include "field/regular_grid_field.h"
#include "field/streamline_integrator.h"
#include "fuzz_check.h"
#include "placement/streamline_placement.h"
#include "support/same_streamlines.h"
#include "triangulation/triangulation_validity.h"

namespace {

using namespace corvane;
using corvane::testing::same_streamlines;

class Bytes {
public:
    Bytes(std::uint8_t const* data, std::size_t size) : data_(data), size_(size) {}
    std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    std::uint16_t u16() { return static_cast<std::uint16_t>(byte() | byte() << 8); }
    double unit16() { return u16() / 65535.0; }
    double raw_double() {
        std::uint64_t bits = 0;
        for (int k = 0; k < 8; ++k) bits |= static_cast<std::uint64_t>(byte()) << (8 * k);
        double value;
        std::memcpy(&value, &bits, sizeof value);
        return std::isfinite(value) ? value : 0.0;
    }

private:
    std::uint8_t const* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

// Analytic fields in domain units, centred on the domain: uniform ones along
// the axes and the diagonal (collinear and cocircular samples), a vortex and a
// source with a zero exactly at the centre, a saddle and a cellular flow.
Vector2 base_field(int kind, double x, double y, double width, double height) {
    double const cx = width * 0.5, cy = height * 0.5;
    double const pi = std::numbers::pi;
    switch (kind) {
    case 0: return {0.0, 0.0};
    case 1: return {1.0, 0.0};
    case 2: return {0.0, 1.0};
    case 3: return {1.0, 1.0};
    case 4: return {-(y - cy), x - cx};
    case 5: return {x - cx, -(y - cy)};
    case 6: return {x - cx, y - cy};
    default:
        return {std::sin(2 * pi * x / width) * std::cos(2 * pi * y / height),
                -std::cos(2 * pi * x / width) * std::sin(2 * pi * y / height)};
    }
}

// Mantissa 1 to 2 from one byte, a sign from another byte's low bit.
double signed_power(Bytes& in, int exponent) {
    std::uint8_t const m = in.byte();
    std::uint8_t const sign = in.byte();
    double const value = std::ldexp(1.0 + m / 256.0, exponent);
    return sign & 1 ? -value : value;
}

Vector2 sample_value(Bytes& in, Vector2 base, bool& masked) {
    std::uint8_t const selector = in.byte();
    masked = selector >= 0xc0;
    switch (selector % 8) {
    case 0: return base;
    case 1: return {0.0, 0.0};
    case 2: return {-base.x, -base.y};
    case 3: return {-base.y, base.x};
    case 4: {  // huge: up to just below the largest double
        int const ex = 960 + in.byte() % 64;
        double const x = signed_power(in, ex);
        int const ey = 960 + in.byte() % 64;
        return {x, signed_power(in, ey)};
    }
    case 5: {  // tiny: down to the smallest subnormal
        int const ex = -960 - in.byte() % 115;
        double const x = signed_power(in, ex);
        int const ey = -960 - in.byte() % 115;
        return {x, signed_power(in, ey)};
    }
    case 6: {
        double const x = in.raw_double();
        return {x, in.raw_double()};
    }
    default: {
        double const x = static_cast<std::int8_t>(in.byte()) / 16.0;
        return {x, static_cast<std::int8_t>(in.byte()) / 16.0};
    }
    }
}

// A seed anywhere from a tenth of the domain outside it to a tenth beyond,
// a copy of the seed before it, or one with a NaN coordinate.
Point2 user_seed(Bytes& in, std::vector<Point2> const& earlier, double width, double height) {
    switch (in.byte() % 4) {
    case 2: return earlier.empty() ? Point2{0.0, 0.0} : earlier.back();
    case 3: return {std::numeric_limits<double>::quiet_NaN(), in.unit16() * height};
    default: {
        double const x = (in.unit16() * 1.2 - 0.1) * width;
        return {x, (in.unit16() * 1.2 - 0.1) * height};
    }
    }
}

struct Case {
    double separating_distance;
    double saturation_ratio;
    int sampling_step;
    double integration_step;
    bool compare_stepping;
    PlacementMode mode;
    IntegrationDirection direction = IntegrationDirection::both;
    std::vector<Point2> seeds;
    SeedClearance seed_clearance = SeedClearance::separating_distance;
    std::optional<double> stop_distance;
    std::optional<double> max_pass_length;

    PlacementSettings settings(bool first_streamline_only) const {
        return {.separating_distance = separating_distance,
                .saturation_ratio = saturation_ratio,
                .sampling_step = sampling_step,
                .mode = mode,
                .seeds = seeds,
                .seed_clearance = seed_clearance,
                .direction = direction,
                .stop_distance = stop_distance,
                .max_pass_length = max_pass_length,
                .first_streamline_only = first_streamline_only};
    }
};

// A masked field is one read from data (with a frame of unit spacings);
// its masked nodes hold NaN, as the readers store them.
RegularGridField make_field(Bytes& in, int nx, int ny, int base, int scale_exponent, bool with_mask) {
    double const width = nx > ny ? 512.0 : static_cast<double>(nx) / ny * 512.0;
    double const height = nx > ny ? static_cast<double>(ny) / nx * 512.0 : 512.0;
    std::vector<Vector2> samples;
    std::vector<std::uint8_t> mask;
    samples.reserve(static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny));
    for (int j = 0; j < ny; ++j) {
        for (int i = 0; i < nx; ++i) {
            Vector2 const b = base_field(base, i * width / (nx - 1), j * height / (ny - 1), width, height);
            Vector2 const scaled{std::ldexp(b.x, scale_exponent), std::ldexp(b.y, scale_exponent)};
            bool masked = false;
            samples.push_back(sample_value(in, scaled, masked));
            if (!with_mask) continue;
            mask.push_back(masked ? 1 : 0);
            if (masked) samples.back() = {NAN, NAN};
        }
    }
    if (!with_mask) return RegularGridField(std::move(samples), nx, ny);
    return RegularGridField(std::move(samples), nx, ny, DataFrame{}, std::move(mask));
}

// A filled field keeps NaN exactly at the nodes still masked and finite
// samples wherever the bytes gave them: a mean of finite neighbours is finite.
void check_filled(RegularGridField const& field) {
    for (std::int32_t j = 0; j < field.y_samples(); ++j)
        for (std::int32_t i = 0; i < field.x_samples(); ++i) {
            Vector2 const s = field.sample(i, j);
            bool const masked = field.is_masked_node(i, j);
            CORVANE_FUZZ_CHECK(masked ? std::isnan(s.x) && std::isnan(s.y) : std::isfinite(s.x) && std::isfinite(s.y),
                               "node (%d, %d) %s holds (%g, %g)", i, j, masked ? "masked" : "unmasked", s.x, s.y);
        }
}

// The user seeds' lines first, in the order of their seeds, through them.
void check_seeds(Case const& c, StreamlinePlacement const& placement) {
    std::vector<int> const& origins = placement.seed_origins();
    CORVANE_FUZZ_CHECK(origins.size() == placement.streamlines().size(), "%zu origins for %zu streamlines",
                       origins.size(), placement.streamlines().size());
    CORVANE_FUZZ_CHECK(placement.seed_outcomes().size() == c.seeds.size(), "%zu outcomes for %zu seeds",
                       placement.seed_outcomes().size(), c.seeds.size());
    int last = own_seed;
    for (std::size_t k = 0; k < origins.size(); ++k) {
        int const origin = origins[k];
        if (origin == own_seed) {
            last = static_cast<int>(c.seeds.size());
            continue;
        }
        CORVANE_FUZZ_CHECK(origin > last && origin < static_cast<int>(c.seeds.size()),
                           "line %zu grew from seed %d after seed %d", k, origin, last);
        last = origin;
        CORVANE_FUZZ_CHECK(placement.seed_outcomes()[static_cast<std::size_t>(origin)] == SeedOutcome::placed,
                           "line %zu from a seed not placed", k);
        Streamline const& line = placement.streamlines()[k];
        Point2 const seed = c.seeds[static_cast<std::size_t>(origin)];
        CORVANE_FUZZ_CHECK(std::find(line.begin(), line.end(), seed) != line.end(),
                           "line %zu misses its seed (%.17g, %.17g)", k, seed.x, seed.y);
    }
}

void check_placement(RegularGridField const& field, StreamlinePlacement const& placement) {
    for (Streamline const& s : placement.streamlines()) {
        CORVANE_FUZZ_CHECK(!s.empty(), "an empty streamline");
        for (Point2 const p : s) {
            CORVANE_FUZZ_CHECK(field.is_in_domain(p), "streamline point (%.17g, %.17g) outside the domain", p.x, p.y);
            CORVANE_FUZZ_CHECK(!field.is_in_masked_cell(p), "streamline point (%.17g, %.17g) in a masked node's cell",
                               p.x, p.y);
        }
    }
    CORVANE_FUZZ_CHECK(placement.streamline_ranges().size() == placement.streamlines().size(),
                       "%zu ranges for %zu streamlines", placement.streamline_ranges().size(),
                       placement.streamlines().size());
    for (Point2 const c : placement.queue_cavity_centres())
        CORVANE_FUZZ_CHECK(field.is_in_domain(c), "queued centre (%.17g, %.17g) outside the domain", c.x, c.y);
    std::string const problem = validate_triangulation(placement.triangulation_ref());
    CORVANE_FUZZ_CHECK(problem.empty(), "%s", problem.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    Bytes in(data, size);
    int const nx = 2 + in.byte() % 31;
    int const ny = 2 + in.byte() % 31;
    Case c;
    std::uint16_t const spread = static_cast<std::uint16_t>(in.u16() * 40503u);
    c.separating_distance = std::max(0.512, 51.2 - (51.2 - 0.512) * (spread / 65535.0));
    c.saturation_ratio = std::min(10.0, std::pow(10.0, in.byte() / 255.0));
    c.sampling_step = in.byte() % 6;
    c.integration_step = std::min(10.0, 0.1 * std::pow(100.0, in.unit16()));
    int const base = in.byte() % 8;
    // Up to 2^1000: the base fields stay below 2^9, so no sample overflows.
    int const scale_exponent = std::min(1000, 8 * static_cast<std::int8_t>(in.byte()));
    std::uint8_t const flags = in.byte();
    c.compare_stepping = flags & 1;
    c.mode = flags & 2 ? PlacementMode::even : PlacementMode::classic;
    if (flags & 4) c.seed_clearance = SeedClearance::stop_distance;

    bool const with_mask = flags & 8;
    RegularGridField field = make_field(in, nx, ny, base, scale_exponent, with_mask);
    if (with_mask) {
        field.fill_gaps((flags >> 4) & 7);
        check_filled(field);
    }
    c.direction = static_cast<IntegrationDirection>(in.byte() % 3);
    for (int k = in.byte() % 9; k > 0; --k) c.seeds.push_back(user_seed(in, c.seeds, field.width(), field.height()));
    // Read last, so that older inputs keep their meaning. Lines that run
    // through others always get a length cap, as every caller gives them:
    // without one a closed orbit winds to the safety bound, which is slow
    // rather than wrong.
    if (std::uint8_t const reach = in.byte(); reach & 1) {
        c.stop_distance = (reach >> 1 & 3) * c.separating_distance / 4.0;
        c.max_pass_length = (1 + (reach >> 3)) * c.separating_distance;
    } else if (reach & 2) {
        c.max_pass_length = (1 + (reach >> 3)) * c.separating_distance;
    }
    StreamlineIntegrator const integrator(c.integration_step);
    // What the stepping run is compared with. The whole run itself is gone
    // before stepping starts: at the smallest distance each placement holds
    // millions of vertices, and two side by side would double the peak.
    struct WholeRun {
        std::vector<Streamline> streamlines;
        std::vector<int> origins;
        std::size_t vertices = 0;
        std::size_t faces = 0;
    };
    std::optional<WholeRun> kept;
    {
        StreamlinePlacement const whole(field, integrator, c.settings(false));
        check_placement(field, whole);
        check_seeds(c, whole);
        CORVANE_FUZZ_CHECK(whole.finished(), "the whole placement is not finished");

        // The classic whole run skips a domain whose longer side's half is
        // within the smallest cavity radius; stepping still places its first
        // streamline there. The even mode always runs.
        double const longer_side = std::max(whole.x_max() - whole.x_min(), whole.y_max() - whole.y_min());
        bool const whole_ran = c.mode == PlacementMode::even || longer_side * 0.5 > whole.min_cavity_radius();
        if (c.compare_stepping && whole_ran) {
            kept = WholeRun{whole.streamlines(), whole.seed_origins(), whole.triangulation_ref().number_of_vertices(),
                            whole.triangulation_ref().number_of_faces()};
        }
    }
    if (kept) {
        StreamlinePlacement stepping(field, integrator, c.settings(true));
        while (stepping.place_next_streamline(field, integrator, c.sampling_step)) {
        }
        CORVANE_FUZZ_CHECK(same_streamlines(kept->streamlines, stepping.streamlines()),
                           "stepping gives %zu streamlines, the whole run %zu (or different points)",
                           stepping.streamlines().size(), kept->streamlines.size());
        CORVANE_FUZZ_CHECK(kept->origins == stepping.seed_origins(), "stepping gives other seed origins");
        // The same streamlines come from the same insertions and removals, so
        // the counts stand in for a second full validation.
        DelaunayTriangulation const& b = stepping.triangulation_ref();
        CORVANE_FUZZ_CHECK(kept->vertices == b.number_of_vertices() && kept->faces == b.number_of_faces(),
                           "stepping leaves %zu vertices and %zu faces, the whole run %zu and %zu",
                           b.number_of_vertices(), b.number_of_faces(), kept->vertices, kept->faces);
    }
    return 0;
}
