/*
 * Maps each export format to its writer and hands that writer, wrapped in a callback, to the
 * file-saving functions. Direct and staged saves therefore produce the same bytes for a format.
 */
#include "export/placement_file.h"

#include "export/ascii_export.h"
#include "export/eps_export.h"
#include "export/vtk_export.h"

namespace corvane {

bool write_placement(std::ostream& stream, ExportFormat format, PlacementGeometry const& geometry) {
    switch (format) {
    case ExportFormat::ascii: return write_ascii(stream, geometry);
    case ExportFormat::eps: return write_eps(stream, geometry);
    case ExportFormat::eps_tapered: return write_eps_tapered(stream, geometry);
    case ExportFormat::vtk: return write_vtk(stream, geometry);
    }
    // Reached only by a value outside the enumerators; the saving functions treat false as a
    // failed write.
    return false;
}

SaveResult save_placement_file(std::string const& path, ExportFormat format, PlacementGeometry const& geometry) {
    // Capturing by reference is enough, because the callback runs before save_text_file returns.
    return save_text_file(path, [&](std::ostream& stream) { return write_placement(stream, format, geometry); });
}

SaveResult stage_placement_file(std::string const& path, ExportFormat format, PlacementGeometry const& geometry,
                                StagedFile& staged) {
    return stage_text_file(
        path, [&](std::ostream& stream) { return write_placement(stream, format, geometry); }, staged);
}

}  // namespace corvane
