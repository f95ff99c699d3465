#pragma once

#include <QByteArray>
#include <QEventLoop>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTimer>

namespace corvane::testing {

// Runs a program to completion while this process keeps serving its
// clipboard: the X selection is answered from the event loop, so a paste by
// another program (xclip) would deadlock on a plain blocking wait. Gives up
// after ten seconds and then returns nothing.
inline QByteArray RunWhileServing(QString const& program, QStringList const& arguments) {
    QProcess process;
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    process.start(program, arguments);
    loop.exec();
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    return process.readAllStandardOutput();
}

}  // namespace corvane::testing
