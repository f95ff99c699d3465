#include "display/scene_drawing.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "triangulation/delaunay_triangulation.h"

using corvane::Point2;
using corvane::Vector2;

namespace {

void gl_vertex(Point2 p, double domainWidth, double domainHeight) { glVertex2d(p.x / domainWidth, p.y / domainHeight); }

// (-d.y, d.x) / |d|. A repeated point has no direction; its zero normal
// keeps NaN out of the band instead of sending stray vertices to OpenGL.
Vector2 unit_normal(Point2 from, Point2 to) {
    Vector2 const d = to - from;
    double const length = std::sqrt(d.x * d.x + d.y * d.y);
    if (length == 0.0) return {};
    return Vector2(-d.y, d.x) / length;
}

// The head is drawn in a local frame whose +y axis runs along the arrow.
void draw_arrow_head(Arrow const& arrow, double arrowSize, double s, double a) {
    double const dx = arrow.head.x - arrow.tail.x;
    double const dy = arrow.head.y - arrow.tail.y;
    // A zero-length arrow (a zero vector in the field) points nowhere, and
    // atan(0 / 0) would put NaN into the matrix.
    if (dx == 0.0 && dy == 0.0) return;
    // For a vertical arrow dy / dx is ±infinity, and atan gives ±90 degrees.
    double const theta = std::atan(dy / dx) * 180.0 / std::numbers::pi;
    glTranslated(arrow.head.x, arrow.head.y, 0.0);
    glRotated(dx >= 0.0 ? theta - 90.0 : theta + 90.0, 0.0, 0.0, 1.0);
    glBegin(GL_TRIANGLES);
    glVertex2d(0.0, 0.09 * arrowSize);
    glVertex2d(-a, -s);
    glVertex2d(a, -s);
    glEnd();
}

void draw_tapered_streamline(corvane::StreamlineRange points, double ratio, double minWidth, double maxWidth,
                             double domainWidth, double domainHeight, PointColour const& colour) {
    int const n = static_cast<int>(points.size());
    if (n <= 1) return;
    glBegin(GL_QUAD_STRIP);
    Vector2 previousNormal;
    // Stops two points before the end: the last segment is left uncovered.
    for (int i = 0; i + 2 < n; ++i) {
        Point2 const p0 = points[i];
        Point2 const p1 = points[i + 1];
        Vector2 const n12 = unit_normal(p1, points[i + 2]);
        Vector2 const n01 = unit_normal(p0, p1);
        double const w = ScreenTaperedWidth(i, n, ratio, minWidth, maxWidth);
        // The averaged normals are deliberately not renormalised: half as
        // wide at the first point, narrower in bends.
        Vector2 const o0 = (n01 + previousNormal) * 0.5 * 0.5 * w;
        Vector2 const o1 = (n01 + n12) * 0.5 * 0.5 * w;
        if (colour) colour(p1);
        gl_vertex(p1 - o1, domainWidth, domainHeight);
        gl_vertex(p1 + o1, domainWidth, domainHeight);
        if (colour) colour(p0);
        gl_vertex(p0 + o0, domainWidth, domainHeight);
        gl_vertex(p0 - o0, domainWidth, domainHeight);
        previousNormal = n01;
    }
    glEnd();
}

// One quadric per drawing call, released when the call ends: the
// functions keep no state between paints.
class Quadric {
public:
    Quadric() : m_quadric(gluNewQuadric()) {}
    ~Quadric() {
        if (m_quadric) gluDeleteQuadric(m_quadric);
    }
    Quadric(Quadric const&) = delete;
    Quadric& operator=(Quadric const&) = delete;

    // gluNewQuadric answers null when it has no memory; the disks are then
    // left out.
    void DrawDisk(Point2 centre, double pointSize, double domainWidth, double domainHeight) const {
        if (!m_quadric) return;
        glPushMatrix();
        glTranslated(centre.x / domainWidth, centre.y / domainHeight, 0.0);
        gluDisk(m_quadric, 0.0, pointSize, 18, 1);
        glPopMatrix();
    }

private:
    GLUquadric* m_quadric;
};

}  // namespace

double ScreenTaperedWidth(int i, int n, double ratio, double minWidth, double maxWidth) {
    double const t = static_cast<double>(i) / n;
    double w = maxWidth;
    if (t <= ratio) w = t / ratio * maxWidth;
    else if (t >= 1.0 - ratio) w = (1.0 - t) / ratio * maxWidth;
    return std::max(w, minWidth);
}

void DrawArrowsGL(std::vector<Arrow> const& arrows, double arrowSize) {
    if (arrows.empty()) return;
    double const s = arrowSize * 0.6;
    double const a = 0.4347826086956522 * s;
    for (Arrow const& arrow : arrows) {
        glColor3d(0.8, 0.8, 0.8);
        glBegin(GL_LINES);
        glVertex2d(arrow.tail.x, arrow.tail.y);
        glVertex2d(arrow.head.x, arrow.head.y);
        glEnd();

        glPushMatrix();
        GLdouble lineWidth = 1.0;
        glGetDoublev(GL_LINE_WIDTH, &lineWidth);
        glLineWidth(1.5f);
        draw_arrow_head(arrow, arrowSize, s, a);
        glLineWidth(static_cast<GLfloat>(lineWidth));
        glColor3d(0.0, 0.0, 0.0);
        glPopMatrix();
    }
}

void DrawTriangulationGL(corvane::DelaunayTriangulation const& t, double domainWidth, double domainHeight) {
    glBegin(GL_LINES);
    for (corvane::Edge const e : t.finite_edges()) {
        gl_vertex(e.face->vertex(corvane::next_index(e.index))->point, domainWidth, domainHeight);
        gl_vertex(e.face->vertex(corvane::prev_index(e.index))->point, domainWidth, domainHeight);
    }
    glEnd();
}

void DrawStreamlinesGL(std::span<corvane::StreamlineRange const> ranges, bool tapering, double ratio, double minWidth,
                       double maxWidth, double domainWidth, double domainHeight, PointColour const& colour) {
    for (corvane::StreamlineRange const points : ranges) {
        if (tapering) {
            draw_tapered_streamline(points, ratio, minWidth, maxWidth, domainWidth, domainHeight, colour);
            continue;
        }
        glBegin(GL_LINE_STRIP);
        for (Point2 const p : points) {
            if (colour) colour(p);
            gl_vertex(p, domainWidth, domainHeight);
        }
        glEnd();
    }
}

void DrawQueueElementsGL(std::vector<Point2> const& centres, double pointSize, double domainWidth,
                         double domainHeight) {
    if (centres.empty()) return;
    Quadric const quadric;
    for (Point2 const c : centres) quadric.DrawDisk(c, pointSize, domainWidth, domainHeight);
}

void DrawBiggestCavityGL(Point2 centre, double radius, double pointSize, double domainWidth, double domainHeight) {
    Quadric().DrawDisk(centre, pointSize, domainWidth, domainHeight);
    // The angle is accumulated, not multiplied out: 71 vertices, the last
    // just below 7 radians, a little past one turn so the circle closes.
    glBegin(GL_LINE_STRIP);
    for (double alpha = 0.0; alpha <= 7.0; alpha += 0.1)
        glVertex2d((std::cos(alpha) * radius + centre.x) / domainWidth,
                   (std::sin(alpha) * radius + centre.y) / domainHeight);
    glEnd();
}
