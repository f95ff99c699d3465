/*
 * Starts the program in a fixed order and answers the About command. The constructor keeps the
 * arguments and hands the resource tables to the base class; InitInstance then sets up settings,
 * the document template and the desktop files before it processes the command line.
 * RegisterShellFileTypes takes its four files from the Qt resources under :/desktop/, and only the
 * desktop entry is changed on the way, so that it starts the running executable.
 */
#include "app/CcorvaneApp.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>

#include <array>

#include "app/CAboutDlg.h"
#include "app/CMainFrame.h"
#include "app/CcorvaneDoc.h"
#include "app/corvane_resources.h"
#include "app/resource.h"
#include "display/CcorvaneView.h"
#include "frame/doc_template.h"
#include "frame/shell_registration.h"

namespace {

QByteArray builtin_file(QString const& name) {
    QFile file(QStringLiteral(":/desktop/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A desktop entry that starts this very program: the user's copy must work
// wherever the program was built or unpacked.
QByteArray desktop_entry_for_this_program() {
    QString entry = QString::fromUtf8(builtin_file(QStringLiteral("corvane.desktop")));
    QString program = QCoreApplication::applicationFilePath();
    // Without a known path the built-in entry keeps its own Exec line.
    if (program.isEmpty()) return entry.toUtf8();
    // Desktop-entry quoting: a path with blanks or quotes goes in double quotes.
    if (program.contains(QRegularExpression(QStringLiteral("[\\s\"'\\\\$`]")))) {
        // Backslashes go first, or those added for quotes, dollars and backticks would be escaped
        // again. The escapes are doubled because the desktop file's string rules take off one
        // level and the Exec quoting another.
        program.replace(QStringLiteral("\\"), QStringLiteral("\\\\\\\\"));
        program.replace(QStringLiteral("\""), QStringLiteral("\\\\\""));
        program.replace(QStringLiteral("$"), QStringLiteral("\\\\$"));
        program.replace(QStringLiteral("`"), QStringLiteral("\\\\`"));
        program = QLatin1Char('"') + program + QLatin1Char('"');
    }
    // A percent sign starts a field code in Exec, so a folder named 50% is written 50%%.
    program.replace(QStringLiteral("%"), QStringLiteral("%%"));
    // The blank at the end of the pattern is put back after the path, so the arguments behind the
    // program name stay as they are.
    entry.replace(QRegularExpression(QStringLiteral("^Exec=corvane "), QRegularExpression::MultilineOption),
                  QStringLiteral("Exec=") + program + QLatin1Char(' '));
    return entry.toUtf8();
}

}  // namespace

CcorvaneApp::CcorvaneApp(QStringList arguments)
    : CWinApp(QStringLiteral("corvane"), CorvaneResources()), m_arguments(std::move(arguments)) {
    ON_COMMAND(ID_APP_ABOUT, &CcorvaneApp::OnAppAbout);
}

bool CcorvaneApp::InitInstance() {
    if (!CWinApp::InitInstance()) return false;

    SetRegistryKey(QStringLiteral("Local AppWizard-Generated Applications"));
    LoadStdProfileSettings(16);

    // Must come before GetDocTemplate below, which fetches this template to extend its file
    // filters.
    AddDocTemplate(std::make_unique<CSingleDocTemplate>(
        IDR_MAINFRAME, [] { return std::make_unique<CcorvaneDoc>(); }, [] { return new CMainFrame; },
        [] { return new CcorvaneView; }));
    // The fields of other programs, after the .vec entry of the template.
    GetDocTemplate()->SetMoreOpenFilters(
        {QStringLiteral("NumPy arrays (*.npy *.npz)"), QStringLiteral("VTK image data (*.vtk *.vti)"),
         QStringLiteral("NetCDF files (*.nc *.nc4 *.cdf)"), QStringLiteral("Column text (*.csv *.txt *.dat)")});

    RegisterShellFileTypes();

    CCommandLineInfo commandLine;
    ParseCommandLine(m_arguments, commandLine);
    if (!ProcessShellCommand(commandLine)) return false;

    // m_pMainWnd is used without a test, so a ProcessShellCommand that returns true must have left
    // a main window.
    m_pMainWnd->show();
    m_pMainWnd->raise();
    m_pMainWnd->activateWindow();
    return true;
}

void CcorvaneApp::RegisterShellFileTypes() {
    std::array const files{
        DesktopDataFile{QStringLiteral("applications/corvane.desktop"), desktop_entry_for_this_program()},
        DesktopDataFile{QStringLiteral("mime/packages/x-corvane-vec.xml"),
                        builtin_file(QStringLiteral("x-corvane-vec.xml"))},
        DesktopDataFile{QStringLiteral("icons/hicolor/scalable/apps/corvane.svg"),
                        builtin_file(QStringLiteral("corvane.svg"))},
        DesktopDataFile{QStringLiteral("icons/hicolor/scalable/mimetypes/application-x-corvane-vec.svg"),
                        builtin_file(QStringLiteral("application-x-corvane-vec.svg"))},
    };
    RegisterDesktopFiles(files);
}

void CcorvaneApp::OnAppAbout() {
    CAboutDlg aboutDlg;
    aboutDlg.DoModal();
}
