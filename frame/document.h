#pragma once

#include <QString>

#include <vector>

#include "frame/cmd_target.h"

class CView;

// A document: the data that the views show. The framework gives it a title
// (the file name, or "Untitled") and a path, and keeps the list of its views.
class CDocument : public CCmdTarget {
public:
    CDocument() = default;
    ~CDocument() override;

    // An empty document at start. The default does nothing more.
    virtual bool OnNewDocument();
    // Reads the file. The default only checks that the file can be opened
    // for reading and reports it when it cannot ("Cannot open ...").
    virtual bool OnOpenDocument(QString const& path);

    QString const& GetTitle() const { return m_strTitle; }
    void SetTitle(QString const& title);
    QString const& GetPathName() const { return m_strPathName; }
    // Sets the title to the file name and, when asked, adds the path to the
    // recent-file list.
    void SetPathName(QString const& path, bool addToRecentFiles = true);

    void AddView(CView* view);
    void RemoveView(CView* view);
    std::vector<CView*> const& GetViews() const { return m_views; }
    // Tells every view but the sender that the document changed.
    void UpdateAllViews(CView* sender, long hint = 0, void* hintObject = nullptr);

private:
    QString m_strTitle;
    QString m_strPathName;
    std::vector<CView*> m_views;
};
