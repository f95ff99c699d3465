// Arbitrary bytes as a .vec file. The reader must never crash, whatever it is
// given; a field it returns must be whole and consistent, and the file path
// and the in-memory parser must agree on every input.

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <unistd.h>

#include "field/bounded_read.h"
#include "field/regular_grid_field.h"
#include "fuzz_check.h"

namespace {

using namespace corvane;

void remove_scratch();

// One scratch file per fuzzing process, removed at exit. The name is never
// destroyed, so that the exit handler can still read it.
std::string const& scratch_path() {
    static std::string const* const path = [] {
        auto const* name = new std::string(
            (std::filesystem::temp_directory_path() / ("corvane-vec-fuzz-" + std::to_string(::getpid()) + ".vec"))
                .string());
        std::atexit(remove_scratch);
        return name;
    }();
    return *path;
}

void remove_scratch() {
    std::error_code ec;
    std::filesystem::remove(scratch_path(), ec);
}

void write_scratch(std::uint8_t const* data, std::size_t size) {
    std::FILE* const file = std::fopen(scratch_path().c_str(), "wb");
    CORVANE_FUZZ_CHECK(file != nullptr, "cannot create %s", scratch_path().c_str());
    CORVANE_FUZZ_CHECK(std::fwrite(data, 1, size, file) == size, "cannot write %s", scratch_path().c_str());
    std::fclose(file);
}

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

bool same_samples(RegularGridField const& a, RegularGridField const& b) {
    if (a.x_samples() != b.x_samples() || a.y_samples() != b.y_samples()) return false;
    for (std::size_t k = 0; k < a.samples().size(); ++k) {
        if (!same_bits(a.samples()[k].x, b.samples()[k].x) || !same_bits(a.samples()[k].y, b.samples()[k].y))
            return false;
    }
    return true;
}

void append_number(std::string& text, double value) {
    char buffer[32];
    auto const [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    CORVANE_FUZZ_CHECK(ec == std::errc(), "to_chars failed");
    text.append(buffer, end);
    text += ' ';
}

// The field written back in the file's order (column by column), with the
// shortest text that reads back to the same double.
std::string as_vec_text(RegularGridField const& field) {
    std::string text = std::to_string(field.x_samples()) + ' ' + std::to_string(field.y_samples()) + '\n';
    for (std::int32_t i = 0; i < field.x_samples(); ++i) {
        for (std::int32_t j = 0; j < field.y_samples(); ++j) {
            append_number(text, field.sample(i, j).x);
            append_number(text, field.sample(i, j).y);
        }
    }
    return text;
}

void check_direction(RegularGridField const& field, Point2 p) {
    p.x = std::fmin(std::fmax(p.x, 0.0), field.width());
    p.y = std::fmin(std::fmax(p.y, 0.0), field.height());
    Vector2 const v = field.direction_at(p);
    if (std::isnan(v.x) && std::isnan(v.y)) return;  // a zero blend has no direction
    double const length = std::sqrt(v.x * v.x + v.y * v.y);
    CORVANE_FUZZ_CHECK(std::fabs(length - 1.0) < 1e-12, "direction at (%.17g, %.17g) is (%.17g, %.17g)", p.x, p.y, v.x,
                       v.y);
}

void check_field(RegularGridField const& field) {
    std::int32_t const nx = field.x_samples();
    std::int32_t const ny = field.y_samples();
    CORVANE_FUZZ_CHECK(nx >= 2 && ny >= 2, "counts %d x %d", nx, ny);
    CORVANE_FUZZ_CHECK(field.samples().size() == static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny),
                       "%zu samples for %d x %d", field.samples().size(), nx, ny);
    for (Vector2 const s : field.samples())
        CORVANE_FUZZ_CHECK(std::isfinite(s.x) && std::isfinite(s.y), "sample (%g, %g)", s.x, s.y);
    double const longer = nx > ny ? field.width() : field.height();
    double const shorter = nx > ny ? field.height() : field.width();
    CORVANE_FUZZ_CHECK(longer == 512.0, "longer side %.17g", longer);
    CORVANE_FUZZ_CHECK(shorter > 0.0 && shorter <= 512.0, "shorter side %.17g", shorter);

    // Every node and every cell centre: no lookup may leave the grid, and a
    // direction is a unit vector.
    double const dx = field.width() / (nx - 1);
    double const dy = field.height() / (ny - 1);
    for (std::int32_t j = 0; j < ny; ++j) {
        for (std::int32_t i = 0; i < nx; ++i) {
            check_direction(field, {i * dx, j * dy});
            check_direction(field, {(i + 0.5) * dx, (j + 0.5) * dy});
        }
    }

    VecReadResult const again = parse_vec_text(as_vec_text(field), "again.vec");
    CORVANE_FUZZ_CHECK(again && same_samples(*again.field, field), "the field written back reads differently: %s",
                       again.error.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    std::string_view const text(reinterpret_cast<char const*>(data), size);
    VecReadResult const parsed = parse_vec_text(text, "fuzz.vec");
    if (parsed) {
        CORVANE_FUZZ_CHECK(parsed.error.empty(), "a field and an error: %s", parsed.error.c_str());
        check_field(*parsed.field);
    } else {
        CORVANE_FUZZ_CHECK(parsed.error.starts_with("fuzz.vec: "), "the error does not name the file: %s",
                           parsed.error.c_str());
    }

    write_scratch(data, size);
    // The bounded read takes a file of exactly the limit whole and refuses one byte more.
    BoundedRead const whole = read_bounded(scratch_path(), size);
    CORVANE_FUZZ_CHECK(whole && whole.bytes == text, "a file at the limit was not read whole: %s", whole.error.c_str());
    if (size > 0) CORVANE_FUZZ_CHECK(!read_bounded(scratch_path(), size - 1), "a file past the limit was read");

    VecReadResult const read = read_vec_file(scratch_path());
    CORVANE_FUZZ_CHECK(bool(read) == bool(parsed), "file: %s; text: %s", read.error.c_str(), parsed.error.c_str());
    if (read) {
        CORVANE_FUZZ_CHECK(same_samples(*read.field, *parsed.field), "the file and the text give different fields");
    } else {
        std::string const expected = scratch_path() + parsed.error.substr(std::strlen("fuzz.vec"));
        CORVANE_FUZZ_CHECK(read.error == expected, "file: %s; text: %s", read.error.c_str(), parsed.error.c_str());
    }
    return 0;
}
