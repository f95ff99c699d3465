#pragma once

// Plain value types of the geometric kernel. Every result coordinate is one
// double operation on the corresponding coordinates, so results are
// reproducible bit for bit.

namespace corvane {

struct Vector2 {
    double x = 0.0;
    double y = 0.0;

    constexpr Vector2() = default;
    constexpr Vector2(double x_, double y_) : x(x_), y(y_) {}
};

struct Point2 {
    double x = 0.0;
    double y = 0.0;

    constexpr Point2() = default;
    constexpr Point2(double x_, double y_) : x(x_), y(y_) {}

    constexpr bool operator==(Point2 const&) const = default;
};

constexpr Vector2 operator-(Point2 p, Point2 q) { return {p.x - q.x, p.y - q.y}; }
constexpr Point2 operator+(Point2 p, Vector2 v) { return {p.x + v.x, p.y + v.y}; }
constexpr Vector2 operator-(Vector2 v) { return {-v.x, -v.y}; }
constexpr Point2 operator-(Point2 p, Vector2 v) { return p + (-v); }
constexpr Vector2 operator+(Vector2 a, Vector2 b) { return {a.x + b.x, a.y + b.y}; }
constexpr Vector2 operator*(Vector2 v, double s) { return {v.x * s, v.y * s}; }
constexpr Vector2 operator*(double s, Vector2 v) { return v * s; }

// Division multiplies by the rounded reciprocal, so (3, 0) / 3 equals (3, 0) * (1 / 3.0).
constexpr Vector2 operator/(Vector2 v, double s) {
    double const r = 1.0 / s;
    return {r * v.x, r * v.y};
}

constexpr double squared_length(Vector2 v) { return v.x * v.x + v.y * v.y; }

}  // namespace corvane
