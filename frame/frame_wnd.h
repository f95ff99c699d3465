#pragma once

#include <QMainWindow>
#include <QTimer>

#include <map>
#include <span>

#include "frame/cmd_target.h"
#include "frame/disabled_item_prompts.h"
#include "frame/resources.h"

class CView;
class QAction;
class QMenu;

// The main window: menu, accelerators, control bars and the view. It routes
// every command view, document, frame, application, and keeps the state of
// menu items and toolbar buttons in step with the update handlers: menus
// are updated as they open, everything else whenever the event loop is idle
// after a command, a document change or a key.
class CFrameWnd : public QMainWindow, public CCmdTarget {
public:
    CFrameWnd();
    ~CFrameWnd() override;

    // Builds menu, accelerators and icon of resource `resourceId`, then runs
    // OnCreate; false when OnCreate fails (the window is then unusable).
    bool LoadFrame(UINT resourceId, QString const& windowTitle);

    void SetActiveView(CView* view);
    CView* GetActiveView() const { return m_pActiveView; }

    bool OnCmdMsg(UINT id, CmdCode code, CCmdUI* ui) override;

    // Runs a command as a menu item, a key or a button would: not at all
    // when its update handler disables it.
    void OnCommand(UINT id);
    // The state the update handlers give a command now; with no update
    // handler a command is enabled when some target handles it.
    CCmdUI QueryCommandState(UINT id);

    void RequestIdleUpdate();
    // "<document title> - <window title>".
    virtual void OnUpdateFrameTitle();

    // The action that stands for a command in menus and toolbars; created on
    // first use with the command's prompt and tooltip from the string table.
    QAction* ActionFor(UINT id);
    QAction* FindAction(UINT id) const;

    void AddControlBar(UINT id, QWidget* bar);
    QWidget* GetControlBar(UINT id) const;
    // Shows a prompt in the message pane while a menu item or button is
    // hovered; the pane's own text comes back afterwards.
    void SetMessagePrompt(QString const& prompt);

protected:
    // Creates the control bars; -1 fails the window.
    virtual int OnCreate() { return 0; }
    virtual void OnIdleUpdate();

    void OnBarCheck(UINT id);
    void OnUpdateControlBarMenu(CCmdUI* ui);

    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dropEvent(QDropEvent* e) override;

    QString m_strTitle;

private:
    void BuildMenuBar(std::span<MenuResourceItem const> items);
    void UpdateMenu(QMenu* menu);
    void RefreshRecentFileMenu();
    void ApplyCommandState(QAction* action, UINT id);
    UINT MatchAccelerator(QKeyEvent const* key) const;

    CView* m_pActiveView = nullptr;
    std::map<UINT, QAction*> m_actions;
    std::map<UINT, QWidget*> m_controlBars;
    std::span<AcceleratorResource const> m_accelerators;
    QMenu* m_recentFileMenu = nullptr;
    QAction* m_recentFilePlaceholder = nullptr;
    std::vector<QAction*> m_recentFileActions;
    QTimer m_idleTimer;
    DisabledItemPrompts m_disabledItemPrompts{this};
};
