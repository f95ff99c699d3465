#include "frame/cmd_target.h"

#include <QApplication>
#include <QCursor>

bool CCmdTarget::OnCmdMsg(UINT id, CmdCode code, CCmdUI* ui) {
    if (code == CmdCode::UpdateUI) {
        auto const it = m_updates.find(id);
        if (it == m_updates.end()) return false;
        it->second(ui);
        return true;
    }
    auto const it = m_commands.find(id);
    if (it == m_commands.end()) return false;
    if (code == CmdCode::Command) it->second(id);
    return true;
}

// Qt keeps a stack of override cursors, so nested commands (N streamlines
// runs One streamline ten times) nest their wait cursors the same way.
void CCmdTarget::BeginWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }

void CCmdTarget::EndWaitCursor() { QApplication::restoreOverrideCursor(); }
