// corvane-make-field: writes analytic vector fields as .vec files.
//
//   corvane-make-field KIND [--size NX NY] [--seed S] [--modes N] [--angle DEG] [--centre FX FY] OUTPUT.vec
//
// The samples are evaluated at the grid nodes of a domain whose longer side
// measures 1 and whose sides have the ratio of the sample counts, as the
// program itself lays the grid out; the file lists them column by column
// (x outer, y inner) with 9 significant digits.
//
// Random kinds draw from std::mt19937, whose sequence the standard fixes, and
// map its raw 32-bit output themselves (the standard distributions differ
// between libraries), so a seed gives the same file everywhere.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <numbers>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "export/save_file.h"

namespace {

constexpr double pi = std::numbers::pi;
constexpr char const* program = "corvane-make-field";

struct Vec {
    double x, y;
};

struct Kind {
    char const* name;
    char const* description;
    int default_nx, default_ny;
    bool uses_seed, uses_modes, uses_angle;
};

constexpr Kind kinds[] = {
    {"uniform", "one constant direction, --angle DEG from the x axis (default 0)", 64, 64, false, false, true},
    {"vortex", "circles around a centre", 64, 64, false, false, false},
    {"source", "straight out of a centre", 64, 64, false, false, false},
    {"spiral", "spiralling into a centre", 64, 64, false, false, false},
    {"saddle", "in along y, out along x, through a centre", 64, 64, false, false, false},
    {"source-sink", "out of a source at 0.3 of the width into a sink at 0.7, on the middle row", 64, 64, false, false,
     false},
    {"double-gyre", "two counter-rotating gyres on [0,2] x [0,1], at t = 0", 128, 64, false, false, false},
    {"turbulence", "smooth, many critical points: --modes random Fourier modes (default 24)", 128, 128, true, true,
     false},
    {"noise", "an independent random unit vector at every sample", 64, 64, true, false, false},
};

void print_usage(std::FILE* out) {
    std::fprintf(out,
                 "usage: %s KIND [--size NX NY] [--seed S] [--modes N] [--angle DEG] [--centre FX FY] OUTPUT.vec\n"
                 "\n"
                 "Writes an analytic vector field as a .vec file (NX columns by NY rows, at least 2 each).\n"
                 "The random kinds use --seed S (default 1): the same seed gives the same file.\n"
                 "The centred kinds put their centre at fractions FX FY of the sides (--centre, default 0.5 0.5).\n"
                 "--version prints the version and exits.\n"
                 "\n"
                 "kinds, with their default size:\n",
                 program);
    for (Kind const& kind : kinds)
        std::fprintf(out, "  %-12s %3d x %-3d  %s\n", kind.name, kind.default_nx, kind.default_ny, kind.description);
}

int usage_error(std::string const& message) {
    std::fprintf(stderr, "%s: %s\n", program, message.c_str());
    std::fprintf(stderr, "Try '%s --help'.\n", program);
    return 2;
}

template <typename T>
bool parse_number(char const* text, T& value) {
    char const* const end = text + std::strlen(text);
    auto const [ptr, ec] = std::from_chars(text, end, value);
    return ec == std::errc() && ptr == end && ptr != text;
}

struct Options {
    Kind const* kind = nullptr;
    std::int64_t nx = 0, ny = 0;
    std::uint32_t seed = 1;
    int modes = 24;
    double angle_degrees = 0.0;
    double centre_fx = 0.5, centre_fy = 0.5;
    std::string output;
};

// Node (i, j) of a grid whose longer side is 1: the layout of the field itself.
struct Grid {
    std::int64_t nx, ny;
    double width, height;

    Grid(std::int64_t nx_, std::int64_t ny_) : nx(nx_), ny(ny_) {
        double const longer = static_cast<double>(std::max(nx, ny));
        width = static_cast<double>(nx) / longer;
        height = static_cast<double>(ny) / longer;
    }
    double x(std::int64_t i) const { return static_cast<double>(i) / static_cast<double>(nx - 1) * width; }
    double y(std::int64_t j) const { return static_cast<double>(j) / static_cast<double>(ny - 1) * height; }
    // The point at fractions (fx, fy) of the sides, moved by a third of a cell
    // along both axes, so that no node sits on it and no sample of a centred
    // field is exactly zero.
    double centre_x(double fx) const { return width * fx + width / static_cast<double>(nx - 1) / 3; }
    double centre_y(double fy) const { return height * fy + height / static_cast<double>(ny - 1) / 3; }
};

// A 32-bit draw as a double in [0, 1).
double unit_draw(std::mt19937& rng) { return static_cast<double>(rng()) / 4294967296.0; }

using Sampler = std::function<Vec(std::int64_t i, std::int64_t j)>;

// ψ = Σ a sin(2π (kx x + ky y) + φ) over random integer wave vectors, with
// a = 1 / |k|²; the velocity (∂ψ/∂y, −∂ψ/∂x) is divergence free, so the
// critical points are centres and saddles, as in two-dimensional turbulence.
Sampler turbulence(Grid const& grid, std::uint32_t seed, int modes) {
    struct Mode {
        double kx, ky, amplitude, phase;
    };
    constexpr int max_wave_number = 6;
    std::mt19937 rng(seed);
    std::vector<Mode> mode_list;
    while (static_cast<int>(mode_list.size()) < modes) {
        double const kx = static_cast<double>(static_cast<int>(rng() % (2 * max_wave_number + 1)) - max_wave_number);
        double const ky = static_cast<double>(static_cast<int>(rng() % (2 * max_wave_number + 1)) - max_wave_number);
        double const phase = 2 * pi * unit_draw(rng);
        if (kx == 0 && ky == 0) continue;
        mode_list.push_back({kx, ky, 1.0 / (kx * kx + ky * ky), phase});
    }
    return [grid, mode_list](std::int64_t i, std::int64_t j) {
        double const x = grid.x(i), y = grid.y(j);
        Vec v{0, 0};
        for (Mode const& m : mode_list) {
            double const c = m.amplitude * 2 * pi * std::cos(2 * pi * (m.kx * x + m.ky * y) + m.phase);
            v.x += c * m.ky;
            v.y -= c * m.kx;
        }
        return v;
    };
}

Sampler noise(std::uint32_t seed) {
    // Drawn in file order, so the field does not depend on the evaluation order.
    auto rng = std::make_shared<std::mt19937>(seed);
    return [rng](std::int64_t, std::int64_t) {
        double const angle = 2 * pi * unit_draw(*rng);
        return Vec{std::cos(angle), std::sin(angle)};
    };
}

Sampler make_sampler(Options const& options, Grid const& grid) {
    std::string_view const kind = options.kind->name;
    double const cx = grid.centre_x(options.centre_fx), cy = grid.centre_y(options.centre_fy);
    if (kind == "uniform") {
        double const angle = options.angle_degrees * pi / 180.0;
        Vec const v{std::cos(angle), std::sin(angle)};
        return [v](std::int64_t, std::int64_t) { return v; };
    }
    if (kind == "vortex") return [=](std::int64_t i, std::int64_t j) { return Vec{-(grid.y(j) - cy), grid.x(i) - cx}; };
    if (kind == "source") return [=](std::int64_t i, std::int64_t j) { return Vec{grid.x(i) - cx, grid.y(j) - cy}; };
    if (kind == "spiral")
        return [=](std::int64_t i, std::int64_t j) {
            double const dx = grid.x(i) - cx, dy = grid.y(j) - cy;
            return Vec{-dy - 0.25 * dx, dx - 0.25 * dy};
        };
    if (kind == "saddle") return [=](std::int64_t i, std::int64_t j) { return Vec{grid.x(i) - cx, -(grid.y(j) - cy)}; };
    if (kind == "source-sink")
        // Two point flows of opposite strength, (p - c) / |p - c|^2 each: the
        // field of a dipole's two charges, whose lines all run from one to the other.
        return [=](std::int64_t i, std::int64_t j) {
            double const sx = grid.centre_x(0.3), kx = grid.centre_x(0.7), y0 = grid.centre_y(0.5);
            double const x = grid.x(i), y = grid.y(j);
            double const ds = (x - sx) * (x - sx) + (y - y0) * (y - y0);
            double const dk = (x - kx) * (x - kx) + (y - y0) * (y - y0);
            return Vec{(x - sx) / ds - (x - kx) / dk, (y - y0) / ds - (y - y0) / dk};
        };
    if (kind == "double-gyre")
        // The stream function A sin(π x) sin(π y) on [0, 2] x [0, 1], A = 0.1.
        return [=](std::int64_t i, std::int64_t j) {
            constexpr double a = 0.1;
            double const x = 2.0 * static_cast<double>(i) / static_cast<double>(grid.nx - 1);
            double const y = static_cast<double>(j) / static_cast<double>(grid.ny - 1);
            return Vec{-pi * a * std::sin(pi * x) * std::cos(pi * y), pi * a * std::cos(pi * x) * std::sin(pi * y)};
        };
    if (kind == "turbulence") return turbulence(grid, options.seed, options.modes);
    return noise(options.seed);
}

// Through the program's own staged save: a failed run leaves no half file and
// an existing file as it was.
bool write_field(Options const& options) {
    Grid const grid(options.nx, options.ny);
    Sampler const sample = make_sampler(options, grid);
    corvane::SaveResult const saved = corvane::save_text_file(options.output, [&](std::ostream& out) {
        char line[64];
        std::snprintf(line, sizeof line, "%lld %lld\n", static_cast<long long>(grid.nx),
                      static_cast<long long>(grid.ny));
        out << line;
        for (std::int64_t i = 0; i < grid.nx; ++i) {
            for (std::int64_t j = 0; j < grid.ny; ++j) {
                Vec const v = sample(i, j);
                // + 0.0 turns -0 into 0, which reads the same and looks tidier.
                std::snprintf(line, sizeof line, "%.9g %.9g\n", v.x + 0.0, v.y + 0.0);
                out << line;
            }
        }
        return static_cast<bool>(out);
    });
    if (!saved) std::fprintf(stderr, "%s: %s\n", program, saved.error.c_str());
    return static_cast<bool>(saved);
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    bool size_given = false, seed_given = false, modes_given = false, angle_given = false, centre_given = false;
    std::vector<std::string> positional;
    for (int k = 1; k < argc; ++k) {
        std::string_view const arg = argv[k];
        auto const needs = [&](int count) { return k + count < argc; };
        if (arg == "--help" || arg == "-h") {
            print_usage(stdout);
            return 0;
        } else if (arg == "--version") {
            std::printf("corvane-make-field " CORVANE_VERSION "\n");
            return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
        } else if (arg == "--size") {
            if (!needs(2) || !parse_number(argv[k + 1], options.nx) || !parse_number(argv[k + 2], options.ny))
                return usage_error("--size needs two whole numbers, NX and NY");
            k += 2;
            size_given = true;
        } else if (arg == "--seed") {
            if (!needs(1) || !parse_number(argv[k + 1], options.seed))
                return usage_error("--seed needs a whole number from 0 to 4294967295");
            ++k;
            seed_given = true;
        } else if (arg == "--modes") {
            if (!needs(1) || !parse_number(argv[k + 1], options.modes) || options.modes < 1 || options.modes > 10000)
                return usage_error("--modes needs a whole number from 1 to 10000");
            ++k;
            modes_given = true;
        } else if (arg == "--angle") {
            if (!needs(1) || !parse_number(argv[k + 1], options.angle_degrees) || !std::isfinite(options.angle_degrees))
                return usage_error("--angle needs a number of degrees");
            ++k;
            angle_given = true;
        } else if (arg == "--centre") {
            if (!needs(2) || !parse_number(argv[k + 1], options.centre_fx) ||
                !parse_number(argv[k + 2], options.centre_fy) || !(options.centre_fx >= 0 && options.centre_fx <= 1) ||
                !(options.centre_fy >= 0 && options.centre_fy <= 1))
                return usage_error("--centre needs two fractions from 0 to 1, FX and FY");
            k += 2;
            centre_given = true;
        } else if (arg.size() > 1 && arg.front() == '-') {
            return usage_error("unknown option '" + std::string(arg) + "'");
        } else {
            positional.emplace_back(arg);
        }
    }
    if (positional.size() != 2) return usage_error("expected a KIND and an OUTPUT file");
    for (Kind const& kind : kinds)
        if (positional[0] == kind.name) options.kind = &kind;
    if (!options.kind) return usage_error("unknown kind '" + positional[0] + "'");
    options.output = positional[1];

    std::string const kind = options.kind->name;
    if (seed_given && !options.kind->uses_seed) return usage_error("--seed does not apply to " + kind);
    if (modes_given && !options.kind->uses_modes) return usage_error("--modes does not apply to " + kind);
    if (angle_given && !options.kind->uses_angle) return usage_error("--angle does not apply to " + kind);
    bool const centred = kind == "vortex" || kind == "source" || kind == "spiral" || kind == "saddle";
    if (centre_given && !centred) return usage_error("--centre does not apply to " + kind);
    if (!size_given) {
        options.nx = options.kind->default_nx;
        options.ny = options.kind->default_ny;
    }
    constexpr std::int64_t max_samples = std::numeric_limits<std::int32_t>::max();
    if (options.nx < 2 || options.ny < 2) return usage_error("a field needs at least 2 columns and 2 rows");
    if (options.nx > max_samples / options.ny)
        return usage_error("--size asks for more than " + std::to_string(max_samples) + " samples");

    return write_field(options) ? 0 : 1;
}
