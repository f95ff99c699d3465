#pragma once

#include <QByteArray>
#include <QString>

#include <span>

// One file of the desktop integration, relative to the user's data folder
// ($XDG_DATA_HOME, or ~/.local/share): "applications/x.desktop",
// "mime/packages/x.xml", "icons/hicolor/scalable/apps/x.svg".
struct DesktopDataFile {
    QString relativePath;
    QByteArray content;
};

// Registers file types with the desktop for this user: writes each file that
// is missing or differs, then refreshes the MIME and desktop databases when
// their files changed and the tools exist. Never fails: a desktop without the
// tools, or a data folder that cannot be written, only goes without.
void RegisterDesktopFiles(std::span<DesktopDataFile const> files);
