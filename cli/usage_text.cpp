// corvane-place's help text.

#include "cli/place_arguments.h"

namespace corvane::cli {

namespace {

// Builds the command-line help as a single string made only of fixed literals. The section on
// figures sits in its own helper, which hands back a view; the public function copies that view
// between the text before it and the text after it and returns the result by value. No state is
// kept and no option is looked at, so calls can come in any order and give the same text. Limits
// and defaults are typed in as words: nothing here ties them to the values the program applies, so
// a changed limit needs its line edited too.
constexpr std::string_view figure_usage_text() {
    // The view points at a string literal, which lives as long as the program, so returning it
    // without a copy leaves nothing dangling. Adjacent literals are joined with nothing between
    // them, so each line needs its own \n. The heading sets two scales that must stay distinct: on
    // a data field 360 units long, a line width of 0.5 means 0.5 × 360 / 512, about 0.35 field
    // units, while an arrow spacing is given directly in field units unless --coordinates domain
    // is set.
    return "Figures (PNG, PDF and SVG; lengths in the outputs' units, a data field's\n"
           "own unless --coordinates domain; widths in units of the longer side\n"
           "measuring 512):\n"
           "  --width PX                 PNG pixels on the longer side, 16 to 20000 (1600)\n"
           "  --background C             white (the default), a CSS colour name, #rrggbb,\n"
           "                             none (transparent PNG and SVG) or magnitude (the\n"
           "                             field's magnitude in the colormap)\n"
           "  --line-width W             line width in domain units (the longer side\n"
           "                             measuring 512, whatever the outputs' units),\n"
           "                             0.01 to 100 (0.5)\n"
           "  --color C                  colour of lines and arrows (black)\n"
           "  --taper                    lines thicker in the middle, in every picture; an\n"
           "                             EPS named by -o is then the one of --eps-tapered\n"
           "  --color-by magnitude       colour lines by the field's magnitude\n"
           "  --colormap NAME            viridis (the default), magma, inferno, plasma,\n"
           "                             cividis or gray\n"
           "  --range MIN MAX            magnitudes at the ends of the colormap (default:\n"
           "                             the field's range)\n"
           "  --colorbar                 a labelled colour bar right of the picture\n"
           "  --arrows                   arrowheads along the flow\n"
           "  --arrow-spacing L          arc length between arrows in the outputs' units\n"
           "                             (a data field's own unless --coordinates domain;\n"
           "                             4 separating distances)\n"
           "An SVG without any of these (--taper aside) is the plain file of --svg.\n";
}

}  // namespace

// Each call allocates a fresh string that the caller owns, so it can fail for want of memory like
// any other string building. The text holds bare per cent signs, as in '10 % of its', so it has to
// be written out as plain data: passed as a printf format, it would have them read as conversions.
std::string usage_text() {
    // The std::string around the figure section makes both + signs work, since two plain literals
    // cannot be added and the left operand here is one. The first part ends with an empty line,
    // the figure section ends with a plain newline and the last part opens with one, so exactly
    // one empty line separates the sections. The two distance options must agree: 2.34375 per cent
    // of 512 is the default 12, and 0.1 to 10 per cent gives 0.512 to 51.2. Option descriptions
    // start after 29 characters, which a new entry should match.
    return "Usage: corvane-place FIELD.vec [OPTION]...\n"
           "Places evenly spaced streamlines in the vector field of FIELD.vec and writes them\n"
           "to the files named. Lengths are in domain units: the longer side of the field's\n"
           "domain measures 512.\n"
           "\n"
           "FIELD may also be NumPy (.npy, .npz), VTK (.vtk, .vti), NetCDF (.nc) or columns\n"
           "of x y u v (.csv, .txt, .dat); '-' is standard input. Such a field keeps its own\n"
           "coordinates: --separating-distance is in its units, and the outputs but EPS are\n"
           "written in its coordinates.\n"
           "\n"
           "Input:\n"
           "  --format NAME              read FIELD as vec, npy, npz, vtk, vti, nc or csv\n"
           "                             (from its extension; any other is vec)\n"
           "  --u NAME, --v NAME         the arrays, variables or columns of u and v\n"
           "  --array NAME               the VTK vector array (the first one)\n"
           "  --index DIMENSION=K        NetCDF: index K on a further dimension such as time\n"
           "                             (0); once per dimension\n"
           "  --coordinates C            data: outputs in the field's coordinates (the\n"
           "                             default); domain: in the 512-unit domain\n"
           "  --fill-gaps N              fill masked gaps up to N nodes wide that do not\n"
           "                             touch the border (PIV dropouts) with the mean of\n"
           "                             their neighbours, 0 to 100 (0: none)\n"
           "\n"
           "Outputs (a FILE of '-' is standard output):\n"
           "  --stl FILE                 ASCII polylines (not an STL mesh): the domain\n"
           "                             size, then every streamline as its number of\n"
           "                             points and the points\n"
           "  --eps FILE                 Encapsulated PostScript, lines 0.5 wide\n"
           "  --eps-tapered FILE         Encapsulated PostScript, lines thicker in the middle\n"
           "  --svg FILE                 SVG, one polyline per streamline\n"
           "  --svg-tapered FILE         SVG with the widths of --eps-tapered\n"
           "  --vtk FILE                 legacy VTK polydata, one polyline per streamline\n"
           "  -o FILE                    any of these, or a PNG or PDF picture, in the format\n"
           "                             of the extension: .png .pdf .svg .eps .vtk, and .stl\n"
           "                             or .txt for the placement file; may be repeated\n"
           "\n"
           "Placement:\n"
           "  --separating-distance D    distance between streamlines, 0.512 to 51.2 (12);\n"
           "                             for a data field in its units, 0.1 to 10 % of its\n"
           "                             longer side\n"
           "  --separating-percent P     the same in per cent of 512, 0.1 to 10 (2.34375)\n"
           "  --saturation-ratio R       no streamline starts in an empty circle smaller than\n"
           "                             R times the distance, 1 to 10 (1.6; 1 in even mode)\n"
           "  --sampling-step N          plain samples between two key samples, 0 to 5 (1)\n"
           "  --integration-step H       length of one integration step in domain units,\n"
           "                             0.1 to 10 (1)\n"
           "  --mode M                   classic (the default) or even: seeds every hole,\n"
           "                             lets lines run on closer, leaves fewer short lines\n"
           "  --report                   print the placement's quality figures on standard\n"
           "                             error, one 'name value' line each\n"
           "\n" +
           std::string(figure_usage_text()) +
           "\n"
           "  --max-input-bytes SIZE     read fields of up to SIZE bytes, a number with an\n"
           "                             optional K, M, G or T (4G; CORVANE_MAX_INPUT_BYTES)\n"
           "  --quiet                    print neither the progress log nor the summary\n"
           "  --help                     print this help and exit\n"
           "  --version                  print the version and exit\n"
           "\n"
           "Prints the progress log (its first seed point in domain units) and 'placed N\n"
           "streamlines, M points in T s' on standard error; standard output carries\n"
           "only a file named '-'. Exit status: 0 on success, also when no output was\n"
           "named, 1 when a file cannot be read or written, 2 for a usage error.\n";
}

}  // namespace corvane::cli
