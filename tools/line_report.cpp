// The quality figures of streamlines placed by some other means, on a .vec
// field, for comparing placements side by side:
//
//   corvane-line-report FIELD.vec D LINES.txt
//
// LINES.txt holds one streamline a line of text, its points as "x y" pairs
// in domain units (the longer side of the field measures 512). Prints
// corvane-place --report's text on standard output.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "field/regular_grid_field.h"
#include "placement/quality_report.h"

int main(int argc, char** argv) {
    using namespace corvane;
    if (argc != 4) {
        std::cerr << "usage: corvane-line-report FIELD.vec D LINES.txt\n";
        return 2;
    }
    VecReadResult const read = read_vec_file(argv[1]);
    if (!read) {
        std::cerr << "corvane-line-report: " << read.error << '\n';
        return 1;
    }
    char* end = nullptr;
    double const d = std::strtod(argv[2], &end);
    if (*end != '\0' || !(d > 0.0)) {
        std::cerr << "corvane-line-report: the separating distance '" << argv[2] << "' is not a positive number\n";
        return 2;
    }
    std::ifstream in(argv[3]);
    if (!in) {
        std::cerr << "corvane-line-report: " << argv[3] << ": cannot be read\n";
        return 1;
    }
    std::vector<Streamline> lines;
    long number = 0;
    for (std::string text; std::getline(in, text);) {
        ++number;
        std::istringstream words(text);
        Streamline line;
        for (double x, y; words >> x >> y;) line.push_back({x, y});
        if (!words.eof()) {
            std::cerr << "corvane-line-report: " << argv[3] << ": line " << number << " is not x y pairs\n";
            return 1;
        }
        lines.push_back(std::move(line));
    }
    std::cout << format_quality_report(quality_report(lines, *read.field, d));
    return 0;
}
