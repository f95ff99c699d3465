#pragma once

#include <QString>
#include <QStringList>

#include <functional>

#include "frame/afx_ids.h"

class QFileDialog;
class QWidget;

// The open and save file dialogs. Filters are Qt name filters
// ("vector field Files (*.vec)", "*.stl"); an initial file name with a
// wildcard only narrows the listing. With OFN_OVERWRITEPROMPT an existing
// file is replaced only after the user confirms. Without a default extension
// the name is used exactly as typed. A dialog opens in the folder of the
// document's file, else in the folder last chosen.
class CFileDialog {
public:
    CFileDialog(bool openFileDialog, QString defaultExtension, QString fileName, UINT flags, QStringList filters,
                QWidget* parent = nullptr);

    int DoModal();  // IDOK or IDCANCEL
    QString GetPathName() const { return m_pathName; }

    // Tests drive the real dialog without a person: while set, the hook runs
    // inside DoModal once the dialog is on screen (select a file and accept,
    // or reject); a dialog still open when the hook returns is cancelled.
    using ModalHook = std::function<void(QFileDialog&)>;
    static void SetModalHook(ModalHook hook);

private:
    bool m_open;
    QString m_defaultExtension;
    QString m_fileName;
    UINT m_flags;
    QStringList m_filters;
    QWidget* m_parent;
    QString m_pathName;
};
