/*
 * Stops the program when validate_triangulation reports a problem, and compiles to nothing without
 * CORVANE_EXPENSIVE_CHECKS.
 */
#include "triangulation/expensive_checks.h"

#ifdef CORVANE_EXPENSIVE_CHECKS

#include <cstdio>
#include <cstdlib>
#include <string>

#include "triangulation/triangulation_validity.h"

namespace corvane {

// Runs in CheckedOnReturn's destructor, so a failure aborts rather than throws.
void check_triangulation_or_abort(DelaunayTriangulation const& t, char const* operation) {
    std::string const problem = validate_triangulation(t);
    if (problem.empty()) return;
    std::fprintf(stderr, "corvane: invalid triangulation after %s: %s\n", operation, problem.c_str());
    std::abort();
}

}  // namespace corvane

#endif
