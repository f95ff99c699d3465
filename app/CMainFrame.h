#pragma once

#include "frame/control_bars.h"
#include "frame/frame_wnd.h"

// The main window: the frame with its toolbars and status bar.
class CMainFrame : public CFrameWnd {
public:
    CMainFrame() = default;

    CStatusBar& GetStatusBar() { return m_wndStatusBar; }
    CToolBar& GetToolBar() { return m_wndToolBar; }
    // The buttons of the figure layers, in a bar of their own right after
    // the first one, which keeps exactly its classic buttons.
    CToolBar& GetFigureToolBar() { return m_wndFigureToolBar; }

protected:
    int OnCreate() override;

private:
    CStatusBar m_wndStatusBar;
    CToolBar m_wndToolBar;
    CToolBar m_wndFigureToolBar;
};
