#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class CFrameWnd;
class QAction;
class QMenu;

// Shows the prompt of a greyed menu item while the mouse rests on it, as
// for any other item: the prompt tells what the command does even while it
// cannot run. Qt treats a disabled item as no item at all and sends no
// prompt for it, leaving the last item's prompt up or the pane's own text.
class DisabledItemPrompts : public QObject {
public:
    explicit DisabledItemPrompts(CFrameWnd* frame) : m_pFrame(frame) {}

    void Watch(QMenu* menu);

    // Whether a prompt Qt sends for an item or a button is to show: not the
    // empty one it sends as the mouse moves from an item onto a greyed one,
    // which would take the greyed item's prompt down at once.
    bool Passes(QString const& prompt);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void Show(QMenu* menu, QAction* item);

    CFrameWnd* m_pFrame;
    QPointer<QMenu> m_menu;  // the menu of the greyed item whose prompt shows
    QPointer<QAction> m_item;
};
