/*
 * Reads a series frame by frame, from one file stepped along a dimension or from a list of files,
 * and holds its frames to one grid. The factories only store paths, options and preparation;
 * open() reads frame 0 and remembers its grid, and read() compares later frames with it, so a
 * successful open() has to come first. Failures come back as error text in the result.
 */
#include "series/frame_source.h"

#include <glob.h>

#include <utility>

namespace corvane::series {

FrameSource::FrameSource(std::vector<std::string> paths, formats::ReadOptions options, bool along_axis)
    : paths_(std::move(paths)), options_(std::move(options)), along_axis_(along_axis) {}

FrameSource FrameSource::along_axis(std::string path, formats::ReadOptions options, std::string dimension,
                                    run::FieldPreparation preparation) {
    // Set before `options` is moved into the source, so that every copy options_of() makes carries
    // the dimension.
    options.series_dimension = std::move(dimension);
    std::vector<std::string> paths;
    paths.push_back(std::move(path));
    FrameSource source(std::move(paths), std::move(options), true);
    source.preparation_ = preparation;
    return source;
}

FrameSource FrameSource::from_files(std::vector<std::string> paths, formats::ReadOptions options,
                                    run::FieldPreparation preparation) {
    FrameSource source(std::move(paths), std::move(options), false);
    source.preparation_ = preparation;
    // One frame per file, so the count is known before open(); along an axis it is not.
    source.count_ = source.paths_.size();
    return source;
}

FrameSource::Opened FrameSource::open() {
    Opened opened;
    if (paths_.empty()) {
        opened.error = "a series needs at least one file";
        return opened;
    }
    opened.first = read_unchecked(0);
    if (!opened.first) {
        opened.error = opened.first.error;
        return opened;
    }
    // The axis length comes with the first read.
    if (along_axis_) count_ = opened.first.series_length;
    RegularGridField const& field = *opened.first.field;
    nx_ = field.x_samples();
    ny_ = field.y_samples();
    has_frame_ = field.has_frame();
    frame_ = field.frame();
    return opened;
}

formats::ReadOptions FrameSource::options_of(std::size_t k) const {
    formats::ReadOptions options = options_;
    // Frame 3 along an axis is index 3 of the same file; with a list, the path alone tells frames
    // apart.
    if (along_axis_) options.series_index = static_cast<long>(k);
    return options;
}

run::FieldInput FrameSource::read_unchecked(std::size_t k) const {
    return run::read_field_input(path_of(k), options_of(k), preparation_);
}

run::FieldInput FrameSource::read(std::size_t k) const {
    run::FieldInput read = read_unchecked(k);
    if (!read || k == 0) return read;
    RegularGridField const& field = *read.field;
    DataFrame const& frame = field.frame();
    // Coordinates are compared exactly, without tolerance: a spacing of 0.1 against 0.1000001
    // counts as another grid.
    bool const same = field.x_samples() == nx_ && field.y_samples() == ny_ && field.has_frame() == has_frame_ &&
                      frame.origin_x == frame_.origin_x && frame.origin_y == frame_.origin_y &&
                      frame.spacing_x == frame_.spacing_x && frame.spacing_y == frame_.spacing_y;
    if (!same) {
        std::string const name = path_of(k) == "-" ? std::string("standard input") : path_of(k);
        read.error = name + ": frame " + std::to_string(k) + " has another grid (" + std::to_string(field.x_samples()) +
                     " x " + std::to_string(field.y_samples()) + " nodes, or other coordinates) than frame 0 (" +
                     std::to_string(nx_) + " x " + std::to_string(ny_) + "); a series keeps one grid";
        read.field.reset();  // `field` is gone from here on
    }
    return read;
}

PatternMatches files_matching(std::string const& pattern) {
    PatternMatches matches;
    glob_t found{};
    // No GLOB_NOCHECK: a pattern that matches nothing is an error, not a name.
    int const status = ::glob(pattern.c_str(), GLOB_ERR, nullptr, &found);
    // The names are copied before globfree releases them. glob sorts them as text, so f10 comes
    // before f2 unless the numbers are zero-padded.
    if (status == 0)
        for (std::size_t k = 0; k < found.gl_pathc; ++k) matches.paths.emplace_back(found.gl_pathv[k]);
    ::globfree(&found);
    // With GLOB_ERR an unreadable directory ends here with an error and no paths, rather than as a
    // shorter series.
    if (status == GLOB_NOMATCH) matches.error = "no file matches '" + pattern + "'";
    else if (status != 0) matches.error = "cannot list the files matching '" + pattern + "'";
    return matches;
}

}  // namespace corvane::series
