#pragma once

#include <QString>
#include <QStringList>

#include <memory>

#include "frame/cmd_target.h"
#include "frame/resources.h"

class CDocument;
class CFrameWnd;
class CRecentFileList;
class CSingleDocTemplate;
class QSettings;

// What the command line asks for: open a file, or start with an empty
// document.
struct CCommandLineInfo {
    enum Shell { FileNew, FileOpen } m_nShellCommand = FileNew;
    QString m_strFileName;
};

// The application object. One exists at a time (AfxGetApp); it holds the
// resources, the document template, the main window and the recent-file
// list, and handles Open, the recent files and Exit.
class CWinApp : public CCmdTarget {
public:
    CWinApp(QString appName, ResourceTables resources);
    ~CWinApp() override;

    // Sets everything up; false ends the application.
    virtual bool InitInstance();
    // Writes the settings back and closes the main window and the document;
    // gives the exit code.
    virtual int ExitInstance();
    // Runs the event loop until the main window closes, then ExitInstance.
    int Run();

    QString LoadString(UINT id) const;
    ResourceTables const& Resources() const { return m_resources; }

    void SetRegistryKey(QString const& key);
    // Reads the recent-file list (`maxRecentFiles` entries).
    void LoadStdProfileSettings(int maxRecentFiles);
    std::unique_ptr<QSettings> OpenProfile() const;
    CRecentFileList* GetRecentFileList() const { return m_pRecentFileList.get(); }
    virtual void AddToRecentFileList(QString const& path);

    void AddDocTemplate(std::unique_ptr<CSingleDocTemplate> docTemplate);
    CSingleDocTemplate* GetDocTemplate() const { return m_pDocTemplate.get(); }

    // Options (arguments starting with "-") are skipped.
    static void ParseCommandLine(QStringList const& arguments, CCommandLineInfo& info);
    bool ProcessShellCommand(CCommandLineInfo const& info);
    // Opens the file in the document (nullptr when that fails); an empty path
    // makes a new empty document.
    virtual CDocument* OpenDocumentFile(QString const& path);

    void OnFileOpen();
    void OnAppExit();
    void OnOpenRecentFile(UINT id);
    void OnUpdateRecentFileMenu(CCmdUI* ui);

    CFrameWnd* m_pMainWnd = nullptr;
    QString m_pszAppName;
    QString m_pszRegistryKey;

private:
    ResourceTables m_resources;
    std::unique_ptr<CSingleDocTemplate> m_pDocTemplate;
    std::unique_ptr<CRecentFileList> m_pRecentFileList;
    bool m_bExited = false;
};

CWinApp* AfxGetApp();
CFrameWnd* AfxGetMainWnd();
