#pragma once

#include <iosfwd>
#include <string>

#include "export/placement_geometry.h"
#include "export/save_file.h"

namespace corvane {

enum class ExportFormat {
    ascii,        // write_ascii
    eps,          // write_eps
    eps_tapered,  // write_eps_tapered
    vtk,          // write_vtk
};

// The writer of `format`; true when the stream is still good afterwards.
bool write_placement(std::ostream& stream, ExportFormat format, PlacementGeometry const& geometry);

// Writes the placement to the file `path` in `format`, never leaving a half
// written file behind (see save_text_file).
SaveResult save_placement_file(std::string const& path, ExportFormat format, PlacementGeometry const& geometry);

// The same, staged: the file replaces its target only at staged.commit().
SaveResult stage_placement_file(std::string const& path, ExportFormat format, PlacementGeometry const& geometry,
                                StagedFile& staged);

}  // namespace corvane
