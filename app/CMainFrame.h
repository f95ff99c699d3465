#pragma once

#include "frame/control_bars.h"
#include "frame/frame_wnd.h"

// The main window: the frame with its toolbar and status bar.
class CMainFrame : public CFrameWnd {
public:
    CMainFrame() = default;

    CStatusBar& GetStatusBar() { return m_wndStatusBar; }
    CToolBar& GetToolBar() { return m_wndToolBar; }

protected:
    int OnCreate() override;

private:
    CStatusBar m_wndStatusBar;
    CToolBar m_wndToolBar;
};
