/*
 * Creates the Qt application first, passes its arguments to the program object, and returns 1 when
 * initialisation fails, else Run()'s result.
 */
#include <QApplication>

#include "app/CcorvaneApp.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("corvane"));
    QApplication::setDesktopFileName(QStringLiteral("corvane"));

    CcorvaneApp theApp(QApplication::arguments());
    if (!theApp.InitInstance()) {
        theApp.ExitInstance();
        return 1;
    }
    return theApp.Run();
}
