/*
 * Keeps one document with its frame and view, creating them on the first OpenDocumentFile and
 * reusing them for later ones. An empty path starts a new document, any other path loads that
 * file. If the call that created the window fails, everything is taken down again; a later failure
 * leaves the existing window in place.
 */
#include "frame/doc_template.h"

#include <QFileInfo>

#include "frame/document.h"
#include "frame/frame_wnd.h"
#include "frame/view.h"
#include "frame/win_app.h"

CSingleDocTemplate::CSingleDocTemplate(UINT resourceId, std::function<std::unique_ptr<CDocument>()> newDocument,
                                       std::function<CFrameWnd*()> newFrame, std::function<CView*()> newView)
    : m_nIDResource(resourceId),
      m_newDocument(std::move(newDocument)),
      m_newFrame(std::move(newFrame)),
      m_newView(std::move(newView)) {
    // One resource string holds all the document strings, separated by newlines and picked by
    // position in GetDocString.
    if (CWinApp* app = AfxGetApp()) m_docStrings = app->LoadString(resourceId).split(QLatin1Char('\n'));
}

CSingleDocTemplate::~CSingleDocTemplate() { CloseAll(); }

QString CSingleDocTemplate::GetDocString(DocStringIndex index) const {
    return index < m_docStrings.size() ? m_docStrings[index] : QString();
}

void CSingleDocTemplate::CloseAll() {
    if (m_pFrame) {
        // The member is cleared before the delete, so code running during the frame's destruction
        // no longer finds it here.
        CFrameWnd* frame = m_pFrame;
        m_pFrame = nullptr;
        // No main window any more while the document goes: its clean-up has
        // no status bar to write to.
        if (CWinApp* app = AfxGetApp(); app && app->m_pMainWnd == frame) app->m_pMainWnd = nullptr;
        delete frame;
    }
    m_pOnlyDoc.reset();
}

bool CSingleDocTemplate::CreateFrameAndView() {
    CFrameWnd* frame = m_newFrame();
    CWinApp* app = AfxGetApp();
    // Set before LoadFrame, and taken back on failure so that it does not point to the deleted
    // frame.
    if (app && !app->m_pMainWnd) app->m_pMainWnd = frame;
    if (!frame->LoadFrame(m_nIDResource, GetDocString(windowTitle))) {
        if (app && app->m_pMainWnd == frame) app->m_pMainWnd = nullptr;
        delete frame;
        return false;
    }
    CView* view = m_newView();
    m_pOnlyDoc->AddView(view);
    frame->SetActiveView(view);
    // Stored only after everything succeeded; the failure path above has already deleted its
    // frame.
    m_pFrame = frame;
    return true;
}

void CSingleDocTemplate::SetDefaultTitle() { m_pOnlyDoc->SetTitle(QStringLiteral("Untitled")); }

CDocument* CSingleDocTemplate::OpenDocumentFile(QString const& path) {
    bool const created = !m_pOnlyDoc;
    if (created) {
        m_pOnlyDoc = m_newDocument();
        if (!CreateFrameAndView()) {
            m_pOnlyDoc.reset();
            return nullptr;
        }
    }

    if (path.isEmpty()) {
        SetDefaultTitle();
        if (!m_pOnlyDoc->OnNewDocument()) {
            if (created) CloseAll();
            return nullptr;
        }
    } else {
        QString const full = QFileInfo(path).absoluteFilePath();
        // Asking for the file already open only brings its window forward; it is not read again.
        // The comparison is on absolute path text, so a link to the same file counts as another.
        if (!created && !m_pOnlyDoc->GetPathName().isEmpty() && full == m_pOnlyDoc->GetPathName()) {
            m_pFrame->activateWindow();
            return m_pOnlyDoc.get();
        }
        if (!m_pOnlyDoc->OnOpenDocument(full)) {
            if (created) CloseAll();
            return nullptr;
        }
        // The path is recorded only after loading succeeds.
        m_pOnlyDoc->SetPathName(full);
    }

    if (created) {
        // Views get their initial update once, after the document has its content.
        for (CView* view : m_pOnlyDoc->GetViews()) view->OnInitialUpdate();
    }
    m_pFrame->OnUpdateFrameTitle();
    m_pFrame->RequestIdleUpdate();
    return m_pOnlyDoc.get();
}
