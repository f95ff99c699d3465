/*
 * Runs a Qt file dialog set up from the constructor's arguments and keeps the chosen path for the
 * caller. The start folder comes from the active view's document or else from the settings, where
 * an accepted choice stores its folder for next time. One hook, shared by all dialogs, can take
 * the user's place while exec() runs.
 */
#include "frame/file_dialog.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QSettings>
#include <QTimer>

#include "frame/document.h"
#include "frame/frame_wnd.h"
#include "frame/view.h"
#include "frame/win_app.h"

namespace {

CFileDialog::ModalHook& modal_hook() {
    static CFileDialog::ModalHook hook;
    return hook;
}

constexpr char const* last_folder_key = "Settings/Last Folder";

// Where a dialog starts: beside the file that is open, so that its outputs
// land with it; without one, where the user last chose a file, even in an
// earlier session.
QString initial_folder() {
    if (CFrameWnd* frame = AfxGetMainWnd()) {
        if (CView* view = frame->GetActiveView(); view && view->GetDocument()) {
            QString const path = view->GetDocument()->GetPathName();
            // For /data/run/a.vec this gives /data/run. A document without a path falls through to
            // the stored folder.
            if (!path.isEmpty()) return QFileInfo(path).absolutePath();
        }
    }
    if (CWinApp* app = AfxGetApp()) {
        if (auto settings = app->OpenProfile()) return settings->value(QLatin1String(last_folder_key)).toString();
    }
    return {};
}

void remember_folder(QString const& path) {
    if (CWinApp* app = AfxGetApp()) {
        if (auto settings = app->OpenProfile())
            settings->setValue(QLatin1String(last_folder_key), QFileInfo(path).absolutePath());
    }
}

}  // namespace

CFileDialog::CFileDialog(bool openFileDialog, QString defaultExtension, QString fileName, UINT flags,
                         QStringList filters, QWidget* parent)
    : m_open(openFileDialog),
      m_defaultExtension(std::move(defaultExtension)),
      m_fileName(std::move(fileName)),
      m_flags(flags),
      m_filters(std::move(filters)),
      m_parent(parent ? parent : AfxGetMainWnd()) {}

void CFileDialog::SetModalHook(ModalHook hook) { modal_hook() = std::move(hook); }

int CFileDialog::DoModal() {
    // The non-native dialog behaves the same on every desktop and can be
    // driven by tests.
    QFileDialog dialog(m_parent, m_open ? QStringLiteral("Open") : QStringLiteral("Save As"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(m_open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog.setFileMode(m_open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    // The Qt option is the negative of the flag: it is turned on when OFN_OVERWRITEPROMPT is
    // absent, and an existing file is then accepted without a question.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, (m_flags & OFN_OVERWRITEPROMPT) == 0);
    dialog.setNameFilters(m_filters);
    if (!m_defaultExtension.isEmpty()) dialog.setDefaultSuffix(m_defaultExtension);
    // A stored folder may have been deleted or unmounted since; the dialog then keeps Qt's own
    // starting folder.
    if (QString const folder = initial_folder(); !folder.isEmpty() && QFileInfo(folder).isDir())
        dialog.setDirectory(folder);
    // Comes after setDirectory, because a name without a folder is looked up in the dialog's
    // current one.
    if (!m_fileName.isEmpty()) dialog.selectFile(m_fileName);

    if (modal_hook()) {
        // exec() blocks, so the hook is queued first and runs from the dialog's own event loop.
        // Rejecting a dialog that is still visible lets exec() return.
        QTimer::singleShot(0, &dialog, [&dialog] {
            modal_hook()(dialog);
            if (dialog.isVisible()) dialog.reject();
        });
    }
    // Cancelling returns before m_pathName and the stored folder are touched.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return IDCANCEL;
    m_pathName = dialog.selectedFiles().constFirst();
    remember_folder(m_pathName);
    return IDOK;
}
