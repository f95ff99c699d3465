#pragma once

#include <QStringList>

#include "frame/win_app.h"

// The application object: sets up settings, the document template, the
// desktop file type and the main window, and shows the About box.
class CcorvaneApp : public CWinApp {
public:
    // `arguments` as on a command line: the program, then an optional path.
    explicit CcorvaneApp(QStringList arguments);

    bool InitInstance() override;
    void OnAppAbout();

    // Registers .vec files as vector fields with the desktop of the user
    // (desktop entry, MIME type, icons), refreshed at every start.
    void RegisterShellFileTypes();

private:
    QStringList m_arguments;
};
