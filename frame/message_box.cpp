/*
 * Asks the user through a modal box, or through the hook when one is set, and turns the answer
 * into a button id. Two masks split the style: one part picks the icon, the other the buttons.
 */
#include "frame/message_box.h"

#include <QMessageBox>

#include "frame/frame_wnd.h"
#include "frame/win_app.h"

namespace {

MessageBoxHook& message_box_hook() {
    static MessageBoxHook hook;
    return hook;
}

QMessageBox::Icon icon_of(UINT type) {
    switch (type & MB_ICONMASK) {
    case MB_ICONERROR: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONINFORMATION: return QMessageBox::Information;
    default: return QMessageBox::Warning;
    }
}

}  // namespace

void AfxSetMessageBoxHook(MessageBoxHook hook) { message_box_hook() = std::move(hook); }

int AfxMessageBox(QString const& text, UINT type) {
    if (message_box_hook()) return message_box_hook()(text, type);

    CWinApp* app = AfxGetApp();
    QMessageBox box(icon_of(type), app ? app->m_pszAppName : QString(), text, QMessageBox::NoButton, AfxGetMainWnd());
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case MB_YESNO: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    // A type not listed above gets OK alone.
    default: box.setStandardButtons(QMessageBox::Ok); break;
    }
    // Qt treats Escape as Cancel or No where the box has that button; with OK alone it counts as
    // OK.
    switch (box.exec()) {
    case QMessageBox::Cancel: return IDCANCEL;
    case QMessageBox::Yes: return IDYES;
    case QMessageBox::No: return IDNO;
    default: return IDOK;
    }
}
