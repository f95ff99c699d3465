/*
 * Creates the main window's two toolbars and its status bar in OnCreate, which returns -1 at the
 * first failure and 0 otherwise.
 */
#include "app/CMainFrame.h"

#include <array>

#include "app/resource.h"

namespace {
// The separator comes first and so is pane 0, the one CcorvaneDoc::ShowStatus writes to.
constexpr std::array<UINT, 4> indicators{ID_SEPARATOR, ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL};
}

int CMainFrame::OnCreate() {
    if (!m_wndToolBar.CreateEx(this, AFX_IDW_TOOLBAR) || !m_wndToolBar.LoadToolBar(IDR_MAINFRAME)) return -1;
    if (!m_wndFigureToolBar.CreateEx(this, AFX_IDW_FIGURE_TOOLBAR) ||
        !m_wndFigureToolBar.LoadToolBar(IDR_FIGURE_TOOLBAR))
        return -1;
    m_wndFigureToolBar.setWindowTitle(QStringLiteral("Figure layers"));
    if (!m_wndStatusBar.Create(this, AFX_IDW_STATUS_BAR) || !m_wndStatusBar.SetIndicators(indicators)) return -1;
    return 0;
}
