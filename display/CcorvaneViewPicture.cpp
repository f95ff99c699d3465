// What the view's kept picture depends on.

#include <cstdint>

#include "app/CcorvaneDoc.h"
#include "display/CcorvaneView.h"

namespace {

double address_of(void const* p) { return static_cast<double>(reinterpret_cast<std::uintptr_t>(p)); }
double flag(bool b) { return b ? 1.0 : 0.0; }

}  // namespace

// Every value of the view that the drawing reads, and the document's
// values that tell one state of its content from another. The content
// itself changes only through commands that report it (OnUpdate); the
// placement's address and its number of streamlines are in the key as
// well, so that a new or grown placement is never shown from an older
// picture.
ScenePicture::Key CcorvaneView::PictureKey() const {
    CcorvaneDoc const* doc = GetDocument();
    ZoomPan::Window const shown = m_zoomPan.window();
    return {flag(m_showStreamlines),
            flag(m_showTriangulation),
            flag(m_showQueue),
            flag(m_showBiggestCavity),
            flag(m_showArrows),
            flag(m_antialiasing),
            flag(m_tapering),
            m_lineWidth,
            m_pointSize,
            m_maxLineWidth,
            m_minLineWidth,
            m_taperingRatio,
            flag(doc->m_fieldLoaded),
            static_cast<double>(doc->m_arrows.size()),
            address_of(doc->m_arrows.data()),
            doc->m_arrowSize,
            address_of(doc->m_placement.get()),
            static_cast<double>(doc->m_streamlinesEnd - doc->m_streamlinesBegin),
            flag(doc->m_placementStarted),
            flag(doc->m_placementFinished),
            doc->m_domainWidth,
            doc->m_domainHeight,
            devicePixelRatioF(),
            flag(m_colourByMagnitude),
            flag(m_streamlineArrows),
            flag(m_showColourBar),
            shown.left,
            shown.right,
            shown.bottom,
            shown.top};
}
