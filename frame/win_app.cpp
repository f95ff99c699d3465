/*
 * Keeps the application object that AfxGetApp returns and drives its life from setup through the
 * Qt event loop to a single teardown. The command line, the Open dialog and the recent-file
 * entries all end in OpenDocumentFile, which hands the path to the document template.
 * SetRegistryKey has to come before LoadStdProfileSettings: without a key OpenProfile gives null,
 * and the recent files are neither read nor saved.
 */
#include "frame/win_app.h"

#include <QApplication>
#include <QFileInfo>
#include <QSettings>

#include "frame/doc_template.h"
#include "frame/document.h"
#include "frame/file_dialog.h"
#include "frame/frame_wnd.h"
#include "frame/recent_file_list.h"

namespace {
CWinApp* current_app = nullptr;
}

CWinApp* AfxGetApp() { return current_app; }

CFrameWnd* AfxGetMainWnd() { return current_app ? current_app->m_pMainWnd : nullptr; }

CWinApp::CWinApp(QString appName, ResourceTables resources)
    : m_pszAppName(std::move(appName)), m_resources(std::move(resources)) {
    current_app = this;
    ON_COMMAND(ID_FILE_OPEN, &CWinApp::OnFileOpen);
    ON_COMMAND(ID_APP_EXIT, &CWinApp::OnAppExit);
    ON_COMMAND_RANGE(ID_FILE_MRU_FILE1, ID_FILE_MRU_LAST, &CWinApp::OnOpenRecentFile);
    ON_UPDATE_COMMAND_UI_RANGE(ID_FILE_MRU_FILE1, ID_FILE_MRU_LAST, &CWinApp::OnUpdateRecentFileMenu);
}

CWinApp::~CWinApp() {
    // Covers an application that never reached Run. Inside the destructor the call binds to this
    // class's version, not to a derived override.
    ExitInstance();
    if (current_app == this) current_app = nullptr;
}

bool CWinApp::InitInstance() { return true; }

int CWinApp::ExitInstance() {
    // Run and the destructor both come here. The flag is set before the work starts, so a repeated
    // or nested call returns at once.
    if (m_bExited) return 0;
    m_bExited = true;
    if (m_pRecentFileList) {
        if (auto settings = OpenProfile()) m_pRecentFileList->WriteList(*settings);
    }
    // The frame and its view go before the document they show.
    if (m_pDocTemplate) m_pDocTemplate->CloseAll();
    m_pMainWnd = nullptr;
    m_pDocTemplate.reset();
    return 0;
}

int CWinApp::Run() {
    int const code = QApplication::exec();
    int const exitCode = ExitInstance();
    // A nonzero event-loop code wins: 3 from exec() is returned whatever ExitInstance gives.
    return code != 0 ? code : exitCode;
}

QString CWinApp::LoadString(UINT id) const {
    for (StringResource const& entry : m_resources.strings) {
        if (entry.id == id) return QString::fromUtf8(entry.text);
    }
    return {};
}

void CWinApp::SetRegistryKey(QString const& key) { m_pszRegistryKey = key; }

// Null without a key, so callers test the result. Each call makes a new QSettings, which stores
// pending changes when it is destroyed.
std::unique_ptr<QSettings> CWinApp::OpenProfile() const {
    if (m_pszRegistryKey.isEmpty()) return nullptr;
    return std::make_unique<QSettings>(m_pszRegistryKey, m_pszAppName);
}

void CWinApp::LoadStdProfileSettings(int maxRecentFiles) {
    // Until this has run there is no list, and AddToRecentFileList does nothing.
    m_pRecentFileList = std::make_unique<CRecentFileList>(QStringLiteral("Recent File List"), maxRecentFiles);
    if (auto settings = OpenProfile()) m_pRecentFileList->ReadList(*settings);
}

void CWinApp::AddToRecentFileList(QString const& path) {
    if (!m_pRecentFileList) return;
    m_pRecentFileList->Add(path);
    // Written at once, so a crash later in the session does not lose it.
    if (auto settings = OpenProfile()) m_pRecentFileList->WriteList(*settings);
}

void CWinApp::AddDocTemplate(std::unique_ptr<CSingleDocTemplate> docTemplate) {
    // A template added earlier is destroyed here; one is held at a time.
    m_pDocTemplate = std::move(docTemplate);
}

// The first argument that is not an option names the file; "--" ends the
// options, so a file whose name starts with "-" can be given after it.
void CWinApp::ParseCommandLine(QStringList const& arguments, CCommandLineInfo& info) {
    // With "app", "-v", "--", "-a.txt", index 0 is the program, "-v" is skipped, "--" clears the
    // flag and "-a.txt" becomes the file. Without a file, info stays as the caller passed it.
    bool options = true;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        QString const& argument = arguments[i];
        if (options && argument == QStringLiteral("--")) {
            options = false;
            continue;
        }
        if (argument.isEmpty() || (options && argument.startsWith(QLatin1Char('-')))) continue;
        info.m_nShellCommand = CCommandLineInfo::FileOpen;
        info.m_strFileName = argument;
        return;
    }
}

bool CWinApp::ProcessShellCommand(CCommandLineInfo const& info) {
    QString const path = info.m_nShellCommand == CCommandLineInfo::FileOpen ? info.m_strFileName : QString();
    return OpenDocumentFile(path) != nullptr;
}

CDocument* CWinApp::OpenDocumentFile(QString const& path) {
    if (!m_pDocTemplate) return nullptr;
    return m_pDocTemplate->OpenDocumentFile(path);
}

void CWinApp::OnFileOpen() {
    QStringList filters;
    if (m_pDocTemplate) {
        QString const filterName = m_pDocTemplate->GetDocString(CSingleDocTemplate::filterName);
        if (!filterName.isEmpty()) filters << filterName;
        filters << m_pDocTemplate->GetMoreOpenFilters();
    }
    filters << QStringLiteral("All Files (*)");
    CFileDialog dialog(true, QString(), QString(), OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, filters);
    if (dialog.DoModal() != IDOK) return;
    OpenDocumentFile(dialog.GetPathName());
}

void CWinApp::OnAppExit() {
    if (m_pMainWnd) m_pMainWnd->close();
}

void CWinApp::OnOpenRecentFile(UINT id) {
    // Command ids map to list positions by offset: ID_FILE_MRU_FILE1 + 2 is index 2, the third
    // entry.
    int const index = static_cast<int>(id - ID_FILE_MRU_FILE1);
    if (!m_pRecentFileList || index >= m_pRecentFileList->GetCount()) return;
    // A file that cannot be opened any more leaves the list.
    if (!OpenDocumentFile((*m_pRecentFileList)[index])) {
        m_pRecentFileList->Remove(index);
        if (auto settings = OpenProfile()) m_pRecentFileList->WriteList(*settings);
    }
}

void CWinApp::OnUpdateRecentFileMenu(CCmdUI* ui) {
    int const index = static_cast<int>(ui->m_nID - ID_FILE_MRU_FILE1);
    // The same range test as in OnOpenRecentFile, so menu entries beyond the list's end are
    // disabled.
    ui->Enable(m_pRecentFileList && index < m_pRecentFileList->GetCount());
}
