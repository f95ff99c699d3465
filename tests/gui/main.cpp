// The GUI tests' main: one QApplication for the whole run, with the user's
// folders (settings, data, cache, runtime files) moved to a temporary folder,
// so that no test reads or writes the real home: the application registers
// its file type in the data folder at every start.
//
// The OpenGL tests need an X server (the test command runs everything under
// `xvfb-run -a`). Test discovery lists the tests without one; with no display
// at all the tests that need no OpenGL still run on the offscreen platform,
// and the OpenGL ones skip themselves there.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "gui/private_user_folders.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);

    QTemporaryDir const home;
    if (!corvane::testing::move_user_folders_into(home)) return 1;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    QApplication app(argc, argv);
    // Tests close windows without ending the run.
    QApplication::setQuitOnLastWindowClosed(false);
    return RUN_ALL_TESTS();
}
