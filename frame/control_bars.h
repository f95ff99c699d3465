#pragma once

#include <QStatusBar>
#include <QToolBar>

#include <span>
#include <vector>

#include "frame/afx_ids.h"

class CFrameWnd;
class QLabel;

// The toolbar: one button per command of a toolbar resource, sharing the
// frame's action of that command (so its enabled and pressed state follow
// the update handlers), with gaps for the separators.
class CToolBar : public QToolBar {
public:
    CToolBar() = default;

    bool CreateEx(CFrameWnd* parent, UINT id);
    bool LoadToolBar(UINT resourceId);

private:
    CFrameWnd* m_pFrame = nullptr;
};

// The status bar: pane 0 is the message pane, the others are indicators
// whose text (their string, "CAP", "NUM", "SCRL") shows while their lock key
// is on.
class CStatusBar : public QStatusBar {
public:
    CStatusBar() = default;

    bool Create(CFrameWnd* parent, UINT id = AFX_IDW_STATUS_BAR);
    bool SetIndicators(std::span<UINT const> ids);

    // Sets the text of a pane; `update` repaints it at once, so the text
    // shows even while a long command keeps the event loop busy, and puts
    // it in place of a menu or toolbar prompt showing in pane 0.
    bool SetPaneText(int index, QString const& text, bool update = true);
    QString GetPaneText(int index) const;
    int GetCount() const { return static_cast<int>(m_panes.size()); }

    // A menu or toolbar prompt shown over the message pane; an empty prompt
    // shows the pane's own text again.
    void SetPrompt(QString const& prompt);
    void UpdateIndicators();

    // A pane of its own, left of the indicators and not one of the panes
    // above, for what a view tells of the point under the mouse; made when
    // first given a text, and hidden while its text is empty, so that a
    // window whose view never uses it has just its panes.
    void SetInfoText(QString const& text);
    QString GetInfoText() const;
    // Another such pane, right of the info pane, for which frame of a time
    // series the window shows.
    void SetFrameText(QString const& text);
    QString GetFrameText() const;

private:
    struct Pane {
        UINT id;
        QLabel* label;
        QString text;
    };
    std::vector<Pane> m_panes;
    QString m_prompt;
    QLabel* m_info = nullptr;
    QLabel* m_frame = nullptr;
    // Makes an extra pane, named for tests, at `position` among the
    // permanent panes after the message pane.
    QLabel* MakeExtraPane(QString const& name, int position);
};
