#pragma once

// The build switch CORVANE_EXPENSIVE_CHECKS: with it, every insertion and
// removal ends by checking the whole triangulation (validate_triangulation)
// and stops the program at the first violation, naming the operation. A
// fault in the incremental code then shows at the operation that caused it,
// not streamlines later where the placement goes wrong. Each check costs
// time linear in the size, so a placement becomes quadratic: meant for test
// builds on small inputs, never for release builds. Without the switch the
// guard is empty and costs nothing.

namespace corvane {

class DelaunayTriangulation;

#ifdef CORVANE_EXPENSIVE_CHECKS

// Writes "corvane: invalid triangulation after OPERATION: PROBLEM" to the
// standard error stream and aborts when t is not valid.
void check_triangulation_or_abort(DelaunayTriangulation const& t, char const* operation);

// Checks t when the scope it lives in ends, after every return path.
class CheckedOnReturn {
public:
    CheckedOnReturn(DelaunayTriangulation const& t, char const* operation) : t_(t), operation_(operation) {}
    ~CheckedOnReturn() { check_triangulation_or_abort(t_, operation_); }
    CheckedOnReturn(CheckedOnReturn const&) = delete;
    CheckedOnReturn& operator=(CheckedOnReturn const&) = delete;

private:
    DelaunayTriangulation const& t_;
    char const* operation_;
};

#else

class CheckedOnReturn {
public:
    CheckedOnReturn(DelaunayTriangulation const&, char const*) {}
};

#endif

}  // namespace corvane
