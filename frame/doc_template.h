#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <utility>

#include "frame/afx_ids.h"

class CDocument;
class CFrameWnd;
class CView;

// Ties the one document, the main frame and the view together and reuses
// them for every file opened. Its string (resource `resourceId`) has seven
// fields separated by "\n": window title, document name, new-file name,
// filter name, filter extension, file-type id, file-type name.
class CSingleDocTemplate {
public:
    enum DocStringIndex { windowTitle, docName, fileNewName, filterName, filterExt, regFileTypeId, regFileTypeName };

    CSingleDocTemplate(UINT resourceId, std::function<std::unique_ptr<CDocument>()> newDocument,
                       std::function<CFrameWnd*()> newFrame, std::function<CView*()> newView);
    ~CSingleDocTemplate();

    QString GetDocString(DocStringIndex index) const;
    // More name filters for File > Open, listed after the document's own.
    void SetMoreOpenFilters(QStringList filters) { m_moreOpenFilters = std::move(filters); }
    QStringList const& GetMoreOpenFilters() const { return m_moreOpenFilters; }
    UINT GetResourceId() const { return m_nIDResource; }
    CDocument* GetDocument() const { return m_pOnlyDoc.get(); }

    // Opens `path` in the document (creating document, frame and view the
    // first time); an empty path makes a new empty document. A path that is
    // already open only activates the frame. nullptr when opening failed: an
    // existing document is then left as it was.
    CDocument* OpenDocumentFile(QString const& path);
    // Destroys the frame (and with it the view), then the document.
    void CloseAll();

private:
    bool CreateFrameAndView();
    void SetDefaultTitle();

    UINT m_nIDResource;
    QStringList m_docStrings;
    QStringList m_moreOpenFilters;
    std::function<std::unique_ptr<CDocument>()> m_newDocument;
    std::function<CFrameWnd*()> m_newFrame;
    std::function<CView*()> m_newView;
    std::unique_ptr<CDocument> m_pOnlyDoc;
    CFrameWnd* m_pFrame = nullptr;
};
