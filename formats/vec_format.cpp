// .vec through its own parser, so that a .vec read here is exactly the
// field the classic reader gives: no frame, no mask, NaN refused.

#include "formats/readers.h"

namespace corvane::formats {

FieldReadResult parse_vec(std::string_view bytes, std::string const& name, ReadOptions const& options) {
    VecReadResult read = parse_vec_text(bytes, name, options.interrupted);
    FieldReadResult result;
    result.field = std::move(read.field);
    result.error = std::move(read.error);
    if (result.field) result.format = "vec";
    return result;
}

}  // namespace corvane::formats
