#include "frame/file_dialog.h"

#include <QFileDialog>
#include <QTimer>

#include "frame/frame_wnd.h"
#include "frame/win_app.h"

namespace {

CFileDialog::ModalHook& modal_hook() {
    static CFileDialog::ModalHook hook;
    return hook;
}

} // namespace

CFileDialog::CFileDialog(bool openFileDialog, QString defaultExtension, QString fileName, UINT flags,
                         QStringList filters, QWidget* parent)
    : m_open(openFileDialog), m_defaultExtension(std::move(defaultExtension)), m_fileName(std::move(fileName)),
      m_flags(flags), m_filters(std::move(filters)), m_parent(parent ? parent : AfxGetMainWnd()) {}

void CFileDialog::SetModalHook(ModalHook hook) { modal_hook() = std::move(hook); }

int CFileDialog::DoModal() {
    // The non-native dialog behaves the same on every desktop and can be
    // driven by tests.
    QFileDialog dialog(m_parent, m_open ? QStringLiteral("Open") : QStringLiteral("Save As"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(m_open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog.setFileMode(m_open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, (m_flags & OFN_OVERWRITEPROMPT) == 0);
    dialog.setNameFilters(m_filters);
    if (!m_defaultExtension.isEmpty()) dialog.setDefaultSuffix(m_defaultExtension);
    if (!m_fileName.isEmpty()) dialog.selectFile(m_fileName);

    if (modal_hook()) {
        QTimer::singleShot(0, &dialog, [&dialog] {
            modal_hook()(dialog);
            if (dialog.isVisible()) dialog.reject();
        });
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return IDCANCEL;
    m_pathName = dialog.selectedFiles().constFirst();
    return IDOK;
}
