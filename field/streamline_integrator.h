#pragma once

#include "field/regular_grid_field.h"
#include "geometry/point.h"

namespace corvane {

// First-order step; every call gives its length explicitly.
class EulerIntegrator {
public:
    explicit EulerIntegrator(double step_length) : step_length_(step_length) {}

    static Point2 euler_step(Point2 p, double length, Vector2 v, bool forward) {
        return forward ? p + v * length : p + (-v) * length;
    }

    double step_length() const { return step_length_; }

private:
    double step_length_;
};

// Midpoint (second-order Runge-Kutta) step of fixed length along the unit
// field direction, forward (along the field) or backward (against it).
class StreamlineIntegrator {
public:
    explicit StreamlineIntegrator(double step_length) : euler_(step_length), step_length_(step_length) {}

    // p must lie in the closed domain. When the half step leaves the domain
    // (or is NaN) that midpoint is returned; the full step is not tested.
    // Inlined with both lookups, so that a growing line's chain of steps
    // keeps its points in registers from one lookup to the next.
    [[gnu::always_inline]] Point2 step(Point2 p, RegularGridField const& field, bool forward) const {
        Vector2 const v = field.direction_at(p);
        Point2 const mid = EulerIntegrator::euler_step(p, step_length_ * 0.5, v, forward);
        if (!field.is_in_domain(mid)) return mid;
        Vector2 const vm = field.direction_at(mid);
        return EulerIntegrator::euler_step(p, step_length_, vm, forward);
    }

    double step_length() const { return step_length_; }

private:
    EulerIntegrator euler_;
    double step_length_;
};

}  // namespace corvane
