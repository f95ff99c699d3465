/*
 * Writes a set of files below the user's data folder and works out from the ones actually
 * rewritten which desktop databases to rebuild. A true result from write_if_changed sets a flag
 * chosen by the file's leading folder. The tools run after the loop, once each at most, so they
 * see all new files together; when nothing differs, no process starts.
 */
#include "frame/shell_registration.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

QString user_data_home() {
    QString const configured = qEnvironmentVariable("XDG_DATA_HOME");
    if (!configured.isEmpty() && QDir::isAbsolutePath(configured)) return configured;
    return QDir::homePath() + QStringLiteral("/.local/share");
}

// True only once new content is committed; unchanged content and a failed write both give false,
// so neither causes a refresh.
bool write_if_changed(QString const& path, QByteArray const& content) {
    QFile existing(path);
    if (existing.open(QIODevice::ReadOnly) && existing.readAll() == content) return false;
    existing.close();
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) return false;
    // The target is replaced only in commit(), so a failed write leaves the old file whole.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.write(content);
    return file.commit();
}

// The databases are a cache of the files: a missing tool or one that fails
// only delays what the desktop sees.
void run_tool(QString const& tool, QString const& folder) {
    QString const program = QStandardPaths::findExecutable(tool);
    if (program.isEmpty()) return;
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(program, {folder});
    if (!process.waitForFinished(10000)) process.kill();
    process.waitForFinished(1000);
}

}  // namespace

void RegisterDesktopFiles(std::span<DesktopDataFile const> files) {
    QString const home = user_data_home();
    bool mimeChanged = false;
    bool applicationsChanged = false;
    for (DesktopDataFile const& file : files) {
        if (!write_if_changed(home + QLatin1Char('/') + file.relativePath, file.content)) continue;
        // "mime/packages/x.xml" sets only the first flag; a path under "icons/" sets neither.
        mimeChanged |= file.relativePath.startsWith(QStringLiteral("mime/"));
        applicationsChanged |= file.relativePath.startsWith(QStringLiteral("applications/"));
    }
    if (mimeChanged) run_tool(QStringLiteral("update-mime-database"), home + QStringLiteral("/mime"));
    if (applicationsChanged)
        run_tool(QStringLiteral("update-desktop-database"), home + QStringLiteral("/applications"));
}
