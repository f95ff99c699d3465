#pragma once

// A bare OpenGL widget for the display tests: it paints the way the view does
// (white clear, the viewport of ComputeViewport, the unit square with a tenth
// of margin, black, the given line width) and then runs the test's drawing.
// A test that reads pixels back needs nothing of the application.

#include <GL/gl.h>
#include <GL/glu.h>

#include <QColor>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QOpenGLWidget>
#include <QSurfaceFormat>

#include <cmath>
#include <functional>
#include <utility>

#include "display/viewport.h"

// OpenGL widgets need a real window system: on the offscreen platform Qt
// refuses them and then crashes.
inline bool HasOpenGLWidgets() { return QGuiApplication::platformName() == QStringLiteral("xcb"); }

#define SKIP_WITHOUT_OPENGL_WIDGETS()                                                                                  \
    do {                                                                                                               \
        if (!HasOpenGLWidgets()) GTEST_SKIP() << "OpenGL widgets need an X server (run under xvfb-run)";               \
    } while (false)

class GLHarness : public QOpenGLWidget {
public:
    // The domain only shapes the viewport; drawing functions get their own sizes.
    GLHarness(int width, int height, double domainWidth = 1.0, double domainHeight = 1.0, int samples = 0)
        : m_domainWidth(domainWidth), m_domainHeight(domainHeight) {
        QSurfaceFormat format = QSurfaceFormat::defaultFormat();
        format.setSamples(samples);
        setFormat(format);
        setFixedSize(width, height);
    }

    std::function<void()> draw;
    double lineWidth = 3.0;
    Viewport viewport;  // of the last paint

    // Paints with `drawing` and returns the picture, top row first.
    QImage Paint(std::function<void()> drawing) {
        draw = std::move(drawing);
        if (!isVisible()) {
            show();
            QCoreApplication::processEvents();
        }
        return grabFramebuffer();
    }

    // The pixel where a unit-square point lands, in image coordinates (top row 0).
    QPoint ToImage(double u, double v) const {
        double const w = viewport.right - viewport.left;
        double const h = viewport.top - viewport.bottom;
        double const x = viewport.left + (u + 0.1) / 1.2 * w;
        double const y = viewport.bottom + (v + 0.1) / 1.2 * h;
        return {static_cast<int>(std::floor(x)), height() - 1 - static_cast<int>(std::floor(y))};
    }

protected:
    void paintGL() override {
        glClearColor(1, 1, 1, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_LINE_SMOOTH);
        glDisable(GL_BLEND);
        glLineWidth(static_cast<GLfloat>(lineWidth));
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        if (ComputeViewport(width(), height(), m_domainWidth, m_domainHeight, viewport))
            glViewport(viewport.left, viewport.bottom, viewport.right - viewport.left, viewport.top - viewport.bottom);
        gluOrtho2D(-0.1, 1.1, -0.1, 1.1);
        glColor3d(0, 0, 0);
        if (draw) draw();
        glFlush();
    }

private:
    double m_domainWidth;
    double m_domainHeight;
};

inline bool IsColour(QImage const& image, QPoint p, QColor colour) { return image.pixelColor(p).rgb() == colour.rgb(); }
