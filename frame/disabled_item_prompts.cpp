#include "frame/disabled_item_prompts.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMouseEvent>

#include "frame/frame_wnd.h"

void DisabledItemPrompts::Watch(QMenu* menu) { menu->installEventFilter(this); }

bool DisabledItemPrompts::Passes(QString const& prompt) {
    if (!m_item) return true;
    if (prompt.isEmpty()) return false;
    // An enabled item is highlighted after all (the keyboard moved on, or
    // the mouse reached one): its own prompt takes over.
    m_item = nullptr;
    m_menu = nullptr;
    return true;
}

bool DisabledItemPrompts::eventFilter(QObject* watched, QEvent* e) {
    switch (e->type()) {
    case QEvent::MouseMove: {
        // An open submenu takes the mouse moves over its parent menu too:
        // the item is looked up where the mouse is, in whichever of the
        // frame's menus lies there.
        QPoint const global = static_cast<QMouseEvent*>(e)->globalPosition().toPoint();
        QWidget* under = QApplication::widgetAt(global);
        auto* menu = under ? qobject_cast<QMenu*>(under->window()) : nullptr;
        QWidget const* owner = menu;
        while (owner && owner != m_pFrame) owner = owner->parentWidget();
        QAction* item = owner ? menu->actionAt(menu->mapFromGlobal(global)) : nullptr;
        if (item && (item->isEnabled() || item->isSeparator())) item = nullptr;
        Show(menu, item);
        break;
    }
    case QEvent::KeyPress:
        // The keyboard moves the highlight from item to item; what is under
        // the mouse no longer counts.
        Show(nullptr, nullptr);
        break;
    case QEvent::Hide:
        if (watched == m_menu) Show(nullptr, nullptr);
        break;
    default: break;
    }
    return false;
}

void DisabledItemPrompts::Show(QMenu* menu, QAction* item) {
    if (item == m_item) return;
    bool const wasShowing = m_item != nullptr;
    m_menu = item ? menu : nullptr;
    m_item = item;
    if (item) m_pFrame->SetMessagePrompt(item->statusTip());
    else if (wasShowing) m_pFrame->SetMessagePrompt(QString());
}
