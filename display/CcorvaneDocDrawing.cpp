// The document's drawing operations: each checks what its layer needs and
// hands the document's data to the scene drawing.

#include "app/CcorvaneDoc.h"
#include "display/scene_drawing.h"

void CcorvaneDoc::DrawMaskedCells() {
    if (!m_fieldLoaded || !m_field) return;
    DrawMaskedCellsGL(*m_field);
}

void CcorvaneDoc::DrawArrows() {
    if (!m_fieldLoaded || m_arrows.empty()) return;
    DrawArrowsGL(m_arrows, m_arrowSize);
}

void CcorvaneDoc::DrawTriangulation() {
    if (!m_placement) return;
    DrawTriangulationGL(m_placement->triangulation_ref(), m_domainWidth, m_domainHeight);
}

void CcorvaneDoc::DrawStreamlines(bool tapering, double ratio, double minWidth, double maxWidth) {
    if (m_streamlinesBegin == m_streamlinesEnd) return;
    DrawStreamlinesGL({m_streamlinesBegin, m_streamlinesEnd}, tapering, ratio, minWidth, maxWidth, m_domainWidth,
                      m_domainHeight);
}

void CcorvaneDoc::DrawQueueElements(double& pointSize) {
    if (!m_placement) return;
    DrawQueueElementsGL(m_placement->queue_cavity_centres(), pointSize, m_domainWidth, m_domainHeight);
}

void CcorvaneDoc::DrawBiggestCavity(double& pointSize) {
    // The cavity is shown only while the placement can go on.
    if (m_placementFinished || !m_placement) return;
    auto const cavity = m_placement->biggest_cavity();
    DrawBiggestCavityGL(cavity.centre, cavity.radius, pointSize, m_domainWidth, m_domainHeight);
}
