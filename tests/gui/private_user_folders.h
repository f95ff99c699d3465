#pragma once

// Moves the user's folders (settings, data, cache, runtime files) into a
// temporary folder for the rest of the process, so that a test or benchmark
// run neither reads nor writes the real home: the application registers its
// file type in the data folder at every start. Call before the QApplication
// is made; false when the temporary folder cannot be made.

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

namespace corvane::testing {

inline bool move_user_folders_into(QTemporaryDir const& home) {
    if (!home.isValid()) return false;
    for (char const* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
        QString const folder = home.filePath(QString::fromLatin1(name).toLower());
        QDir().mkpath(folder);
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv(name, QFile::encodeName(folder));
    }
    return true;
}

}  // namespace corvane::testing
