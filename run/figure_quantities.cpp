/*
 * Gathers what the figures take from the input file beyond the vector field, once the field itself
 * is loaded. The options say which scalars are wanted; each is read onto the field's nodes, and
 * the result carries those values with a copy of the options that holds the file's labels. The
 * first scalar that cannot be read ends the work, leaving its message in the result.
 */
#include "run/figure_quantities.h"

#include "render/figure.h"

namespace corvane::run {

namespace {

// A label the figures can show: one line of text, else none.
std::string shown(std::string text) { return render::is_one_line_of_text(text) ? text : std::string(); }

}  // namespace

FigureQuantities read_figure_quantities(std::string const& path, formats::ReadOptions const& read_options,
                                        FieldInput const& input, FigureOptions const& options, bool data_coordinates) {
    FigureQuantities quantities;
    RegularGridField const& field = *input.field;
    std::string colour_label;
    std::string const& colour = options.colour_quantity();
    std::string const& width = options.width_quantity();
    if (FigureOptions::is_file_quantity(colour)) {
        // The option's mark goes along so that a failure can name the option that asked for this
        // scalar.
        formats::ScalarReadResult read =
            formats::read_named_scalar(path, read_options, colour, field, figure_option_mark(FigureOption::colour_by));
        if (!read) {
            quantities.error = std::move(read.error);
            return quantities;
        }
        quantities.colour_values = std::move(read.values);
        colour_label = read.label.text();
    } else if (!input.description.u.units.empty()) {
        // With no scalar named, lines can only be coloured by magnitude, which shares the units of
        // u: "m s-1" gives "magnitude (m s-1)".
        colour_label = "magnitude (" + input.description.u.units + ")";
    }
    if (FigureOptions::is_file_quantity(width)) {
        // When both options name one scalar, the values already read are copied instead of reading
        // the file twice.
        if (width == colour) {
            quantities.width_values = quantities.colour_values;
        } else {
            formats::ScalarReadResult read = formats::read_named_scalar(
                path, read_options, width, field, figure_option_mark(FigureOption::line_width_by));
            if (!read) {
                quantities.error = std::move(read.error);
                return quantities;
            }
            quantities.width_values = std::move(read.values);
        }
    }
    formats::FieldDescription const& described = input.description;
    // An axis gets a label only when the outputs are in data coordinates and the field has a
    // frame; otherwise the empty text leaves it without one.
    auto const axis_label = [&](formats::QuantityLabel const& axis) {
        return data_coordinates && field.has_frame() ? shown(axis.text(false)) : std::string();
    };
    quantities.options =
        options.with_file_labels(axis_label(described.x), axis_label(described.y), shown(colour_label));
    return quantities;
}

}  // namespace corvane::run
