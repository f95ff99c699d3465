#include "display/CcorvaneView.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <QOpenGLContext>

#include "app/CcorvaneDoc.h"
#include "app/ViewOptionDialog.h"
#include "app/resource.h"
#include "display/clipboard_copy.h"
#include "field/domain_units.h"

namespace {

// Immediate mode needs a compatibility context; a core profile would draw
// nothing at all. No alpha channel: the paint clears with alpha 0, and with
// one a grab of the framebuffer would take the whole background for
// transparent (and show it black once flattened).
QSurfaceFormat view_format() {
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setRedBufferSize(8);
    format.setGreenBufferSize(8);
    format.setBlueBufferSize(8);
    format.setAlphaBufferSize(0);
    format.setDepthBufferSize(24);
    format.setStencilBufferSize(8);
    format.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
    return format;
}

} // namespace

CcorvaneView::CcorvaneView() {
    setFormat(view_format());
    // The paint clears the whole window itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(1, 1);

    ON_COMMAND(ID_VIEW_STREAMLINES, &CcorvaneView::OnViewStreamlines);
    ON_COMMAND(ID_VIEW_TRIANGULATION, &CcorvaneView::OnViewTriangulation);
    ON_COMMAND(ID_VIEW_PRIORITY_QUEUE, &CcorvaneView::OnViewPriorityQueue);
    ON_COMMAND(ID_VIEW_BIGGEST_CAVITY, &CcorvaneView::OnViewBiggestCavity);
    ON_COMMAND(ID_VIEW_ANTIALIASING, &CcorvaneView::OnViewAntialiasing);
    ON_COMMAND(ID_VIEW_ARROWS, &CcorvaneView::OnViewArrows);
    ON_COMMAND(ID_VIEW_TAPERING, &CcorvaneView::OnViewTapering);
    ON_COMMAND(ID_VIEW_OPTIONS, &CcorvaneView::OnViewOptions);
    ON_COMMAND(ID_EDIT_COPY, &CcorvaneView::OnEditCopy);
    ON_UPDATE_COMMAND_UI(ID_VIEW_STREAMLINES, &CcorvaneView::OnUpdateViewStreamlines);
    ON_UPDATE_COMMAND_UI(ID_VIEW_TRIANGULATION, &CcorvaneView::OnUpdateViewTriangulation);
    ON_UPDATE_COMMAND_UI(ID_VIEW_PRIORITY_QUEUE, &CcorvaneView::OnUpdateViewPriorityQueue);
    ON_UPDATE_COMMAND_UI(ID_VIEW_BIGGEST_CAVITY, &CcorvaneView::OnUpdateViewBiggestCavity);
    ON_UPDATE_COMMAND_UI(ID_VIEW_ANTIALIASING, &CcorvaneView::OnUpdateViewAntialiasing);
    ON_UPDATE_COMMAND_UI(ID_VIEW_ARROWS, &CcorvaneView::OnUpdateViewArrows);
    ON_UPDATE_COMMAND_UI(ID_VIEW_TAPERING, &CcorvaneView::OnUpdateViewTapering);
    ON_UPDATE_COMMAND_UI(ID_VIEW_OPTIONS, &CcorvaneView::OnUpdateViewOptions);
}

CcorvaneView::~CcorvaneView() {
    // The drawing keeps no GL objects between paints; the context itself
    // goes with the widget.
    m_renderingContext = nullptr;
}

CcorvaneDoc* CcorvaneView::GetDocument() const { return static_cast<CcorvaneDoc*>(CView::GetDocument()); }

void CcorvaneView::initializeGL() {
    m_renderingContext = context();
    if (m_renderingContext) m_pixelFormat = m_renderingContext->format();
}

// Qt repaints an OpenGL widget right inside its resize, so the viewport and
// picture follow a new size at once.
void CcorvaneView::paintGL() { OnPaint(); }

void CcorvaneView::OnPaint() {
    CcorvaneDoc* doc = GetDocument();
    if (!doc) return;
    double const domainWidth = doc->m_domainWidth;
    double const domainHeight = doc->m_domainHeight;

    glClearColor(1, 1, 1, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    if (m_antialiasing) {
        glEnable(GL_LINE_SMOOTH);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
    } else {
        glDisable(GL_LINE_SMOOTH);
        glDisable(GL_BLEND);
    }
    glLineWidth(static_cast<GLfloat>(m_lineWidth));
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();

    // A client area of 10 pixels or less across (a minimised frame) has no
    // room for a viewport: nothing is drawn and Copy has nothing to copy.
    double const ratio = devicePixelRatioF();
    int const clientWidth = static_cast<int>(width() * ratio);
    int const clientHeight = static_cast<int>(height() * ratio);
    Viewport viewport;
    if (!ComputeViewport(clientWidth, clientHeight, domainWidth, domainHeight, viewport)) {
        m_viewport = Viewport{};
        glFlush();
        return;
    }
    glViewport(viewport.left, viewport.bottom, viewport.right - viewport.left, viewport.top - viewport.bottom);
    m_viewport = viewport;
    gluOrtho2D(-0.1, 1.1, -0.1, 1.1);

    bool const placement = doc->m_placement != nullptr;
    doc->DrawMaskedCells();
    glColor3d(0, 0, 0);
    if (m_showArrows) doc->DrawArrows();
    glColor3d(0.5, 0.5, 1);
    if (m_showTriangulation && placement) {
        glLineWidth(static_cast<GLfloat>(m_lineWidth * 0.5));
        doc->DrawTriangulation();
        glLineWidth(static_cast<GLfloat>(m_lineWidth));
    }
    glColor3d(0, 0, 0);
    if (m_showStreamlines) doc->DrawStreamlines(m_tapering, m_taperingRatio, m_minLineWidth, m_maxLineWidth);
    glColor3d(1, 0, 0);
    if (m_showQueue && placement) doc->DrawQueueElements(m_pointSize);
    glColor3d(0, 0.5, 0);
    if (m_showBiggestCavity && placement) doc->DrawBiggestCavity(m_pointSize);
    glFlush();
}

void CcorvaneView::Toggle(bool& layer) {
    layer = !layer;
    update();
}

void CcorvaneView::OnViewStreamlines() { Toggle(m_showStreamlines); }
void CcorvaneView::OnViewTriangulation() { Toggle(m_showTriangulation); }
void CcorvaneView::OnViewPriorityQueue() { Toggle(m_showQueue); }
void CcorvaneView::OnViewBiggestCavity() { Toggle(m_showBiggestCavity); }
void CcorvaneView::OnViewAntialiasing() { Toggle(m_antialiasing); }
void CcorvaneView::OnViewArrows() { Toggle(m_showArrows); }
void CcorvaneView::OnViewTapering() { Toggle(m_tapering); }

void CcorvaneView::OnUpdateViewStreamlines(CCmdUI* pCmdUI) { pCmdUI->SetCheck(m_showStreamlines); }
void CcorvaneView::OnUpdateViewTriangulation(CCmdUI* pCmdUI) { pCmdUI->SetCheck(m_showTriangulation); }
void CcorvaneView::OnUpdateViewPriorityQueue(CCmdUI* pCmdUI) { pCmdUI->SetCheck(m_showQueue); }
void CcorvaneView::OnUpdateViewBiggestCavity(CCmdUI* pCmdUI) { pCmdUI->SetCheck(m_showBiggestCavity); }
void CcorvaneView::OnUpdateViewAntialiasing(CCmdUI* pCmdUI) { pCmdUI->SetCheck(m_antialiasing); }
void CcorvaneView::OnUpdateViewArrows(CCmdUI* pCmdUI) { pCmdUI->SetCheck(m_showArrows); }
void CcorvaneView::OnUpdateViewTapering(CCmdUI* pCmdUI) { pCmdUI->SetCheck(m_tapering); }
void CcorvaneView::OnUpdateViewOptions(CCmdUI*) {}

void CcorvaneView::OnViewOptions() {
    ViewOptionDialog dialog;
    dialog.m_lineWidth = m_lineWidth;
    dialog.m_pointSize = m_pointSize * corvane::domain_long_side;
    dialog.m_maxLineWidth = m_maxLineWidth;
    dialog.m_minLineWidth = m_minLineWidth;
    dialog.m_taperingRatio = m_taperingRatio;
    if (dialog.DoModal() != IDOK) return;
    m_lineWidth = dialog.m_lineWidth;
    m_pointSize = dialog.m_pointSize / corvane::domain_long_side;
    m_maxLineWidth = dialog.m_maxLineWidth;
    m_minLineWidth = dialog.m_minLineWidth;
    m_taperingRatio = dialog.m_taperingRatio;
    update();
}

void CcorvaneView::OnEditCopy() { CopyViewportToClipboard(this, m_viewport); }
