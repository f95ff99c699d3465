// corvane-screenshot FIELD OUTPUT.png [WIDTH HEIGHT] [COMMAND...]
//
// Starts the desktop program with FIELD, runs the named commands (menu items
// of the program: colour, arrows, no-grid, tapering, even, zoom-in), runs the
// whole placement, and saves a picture of the main window (menu bar,
// toolbars, view, status bar) as the program paints it. Made for the documentation; run it under an X
// server, for example `xvfb-run -a corvane-screenshot examples/turbulence.vec
// docs/screenshot.png`.
//
// The program registers its file type and keeps its recent-file list in the
// user's folders at every start: here those folders are a temporary one, so
// making a picture leaves the home folder as it was.

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <sstream>
#include <vector>

#include "app/CMainFrame.h"
#include "app/CcorvaneApp.h"
#include "app/CcorvaneDoc.h"
#include "app/resource.h"
#include "frame/message_box.h"
#include "frame/view.h"

namespace {

bool UsePrivateUserFolders(QTemporaryDir const& home) {
    if (!home.isValid()) return false;
    for (char const* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
        QString const folder = home.filePath(QString::fromLatin1(name).toLower());
        if (!QDir().mkpath(folder)) return false;
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv(name, QFile::encodeName(folder));
    }
    return true;
}

// Serves events for a while: paints, the idle update of the menu and
// toolbar states, the window system's exposure of the window.
void Settle(int milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// The placement's progress log is not part of the picture.
class QuietStandardOutput {
public:
    QuietStandardOutput() : m_saved(std::cout.rdbuf(m_log.rdbuf())) {}
    ~QuietStandardOutput() { std::cout.rdbuf(m_saved); }
    QuietStandardOutput(QuietStandardOutput const&) = delete;
    QuietStandardOutput& operator=(QuietStandardOutput const&) = delete;

private:
    std::ostringstream m_log;
    std::streambuf* m_saved;
};

int ParseSize(char const* text) {
    bool ok = false;
    int const value = QString::fromLocal8Bit(text).toInt(&ok);
    return ok && value >= 200 && value <= 4000 ? value : 0;
}

struct NamedCommand {
    char const* name;
    UINT id;
};
constexpr NamedCommand named_commands[] = {
    {"colour", ID_VIEW_COLOUR_BY_MAGNITUDE}, {"arrows", ID_VIEW_STREAMLINE_ARROWS}, {"no-grid", ID_VIEW_ARROWS},
    {"tapering", ID_VIEW_TAPERING},          {"even", ID_EVEN_PLACEMENT},           {"zoom-in", ID_VIEW_ZOOM_IN},
};

UINT CommandNamed(char const* name) {
    for (NamedCommand const& command : named_commands)
        if (std::strcmp(command.name, name) == 0) return command.id;
    return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc < 3) {
        std::fprintf(stderr,
                     "usage: corvane-screenshot FIELD OUTPUT.png [WIDTH HEIGHT] [COMMAND...]\n"
                     "commands: colour arrows no-grid tapering even zoom-in\n");
        return 2;
    }
    int first_command = 3;
    int width = 900, height = 700;
    if (argc >= 5 && CommandNamed(argv[3]) == 0) {
        width = ParseSize(argv[3]);
        height = ParseSize(argv[4]);
        first_command = 5;
    }
    if (width == 0 || height == 0) {
        std::fprintf(stderr, "corvane-screenshot: WIDTH and HEIGHT must be whole numbers from 200 to 4000\n");
        return 2;
    }
    std::vector<UINT> commands;
    for (int k = first_command; k < argc; ++k) {
        UINT const id = CommandNamed(argv[k]);
        if (id == 0) {
            std::fprintf(stderr, "corvane-screenshot: unknown command '%s'\n", argv[k]);
            return 2;
        }
        commands.push_back(id);
    }

    // Without an X server Qt would abort in the application's constructor.
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "corvane-screenshot: the OpenGL view needs an X server (run it under xvfb-run -a)\n");
        return 1;
    }
    QTemporaryDir home;
    if (!UsePrivateUserFolders(home)) {
        std::fprintf(stderr, "corvane-screenshot: cannot make a temporary folder for the user settings\n");
        return 1;
    }
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("corvane"));
    if (QGuiApplication::platformName() != QStringLiteral("xcb")) {
        std::fprintf(stderr, "corvane-screenshot: the OpenGL view needs an X server (run it under xvfb-run -a)\n");
        return 1;
    }
    QString const field = QString::fromLocal8Bit(argv[1]);
    QString const output = QString::fromLocal8Bit(argv[2]);

    // Nobody is there to answer a box (a field that cannot be read): its
    // text goes to the standard error stream instead.
    AfxSetMessageBoxHook([](QString const& text, UINT) {
        std::fprintf(stderr, "corvane-screenshot: %s\n", qPrintable(text));
        return IDOK;
    });
    auto quiet = std::make_unique<QuietStandardOutput>();
    CcorvaneApp theApp(QStringList{QStringLiteral("corvane"), field});
    if (!theApp.InitInstance()) {
        std::fprintf(stderr, "corvane-screenshot: the program did not start with %s\n", argv[1]);
        return 1;
    }
    auto* frame = static_cast<CMainFrame*>(AfxGetMainWnd());
    CView const* view = frame ? frame->GetActiveView() : nullptr;
    auto const* doc = view ? static_cast<CcorvaneDoc const*>(view->GetDocument()) : nullptr;
    if (!doc || !doc->m_fieldLoaded) {
        std::fprintf(stderr, "corvane-screenshot: no field was loaded from %s\n", argv[1]);
        return 1;
    }
    frame->resize(width, height);
    Settle(300);
    // Zoom acts on the picture of the placement; everything else before it.
    for (UINT id : commands)
        if (id != ID_VIEW_ZOOM_IN) frame->OnCommand(id);
    frame->OnCommand(ID_PLACEMENT);
    for (UINT id : commands)
        if (id == ID_VIEW_ZOOM_IN) frame->OnCommand(id);
    Settle(500);
    quiet.reset();

    // The window as the X server shows it: the view's OpenGL picture
    // composited with the widgets around it.
    QImage const picture = frame->windowHandle()->screen()->grabWindow(frame->winId()).toImage();
    if (picture.isNull() || !picture.save(output, "PNG")) {
        std::fprintf(stderr, "corvane-screenshot: cannot write %s\n", argv[2]);
        return 1;
    }
    std::printf("%s: %d x %d\n", argv[2], picture.width(), picture.height());
    return 0;
}
