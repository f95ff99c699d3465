/*
 * Links a document and its views by raw pointers on both sides: AddView and RemoveView change the
 * two together, and the destructor clears the views' side, so neither owns the other. Title and
 * path changes and change notices also reach the main frame, if there is one.
 */
#include "frame/document.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

#include "frame/frame_wnd.h"
#include "frame/message_box.h"
#include "frame/view.h"
#include "frame/win_app.h"

CDocument::~CDocument() {
    for (CView* view : m_views) view->m_pDocument = nullptr;
}

bool CDocument::OnNewDocument() { return true; }

bool CDocument::OnOpenDocument(QString const& path) {
    QFile file(path);
    // A folder is ruled out before open() is tried, so errorString() has no reason to give for it
    // and the message supplies its own.
    if (QFileInfo(path).isDir() || !file.open(QIODevice::ReadOnly)) {
        AfxMessageBox(QStringLiteral("Cannot open the file '%1': %2.")
                          .arg(path, QFileInfo(path).isDir() ? QStringLiteral("it is a folder") : file.errorString()));
        return false;
    }
    return true;
}

void CDocument::SetTitle(QString const& title) {
    m_strTitle = title;
    if (CFrameWnd* frame = AfxGetMainWnd()) frame->OnUpdateFrameTitle();
}

void CDocument::SetPathName(QString const& path, bool addToRecentFiles) {
    QFileInfo const info(path);
    // Opening "a/b.vec" from /home/u stores /home/u/a/b.vec and titles the document "b.vec".
    m_strPathName = info.absoluteFilePath();
    SetTitle(info.fileName());
    if (addToRecentFiles) {
        if (CWinApp* app = AfxGetApp()) app->AddToRecentFileList(m_strPathName);
    }
}

void CDocument::AddView(CView* view) {
    m_views.push_back(view);
    view->m_pDocument = this;
}

void CDocument::RemoveView(CView* view) {
    m_views.erase(std::remove(m_views.begin(), m_views.end(), view), m_views.end());
    view->m_pDocument = nullptr;
}

void CDocument::UpdateAllViews(CView* sender, long hint, void* hintObject) {
    for (CView* view : m_views) {
        // With a null sender no view is skipped.
        if (view != sender) view->OnUpdate(sender, hint, hintObject);
    }
    if (CFrameWnd* frame = AfxGetMainWnd()) frame->RequestIdleUpdate();
}
