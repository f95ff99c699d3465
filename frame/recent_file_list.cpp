/*
 * Keeps the paths in memory, newest first, and copies them to and from numbered settings keys,
 * counted from 1 where the list counts from 0.
 */
#include "frame/recent_file_list.h"

#include <QFileInfo>
#include <QSettings>

CRecentFileList::CRecentFileList(QString section, int size) : m_section(std::move(section)), m_size(size) {}

void CRecentFileList::Add(QString const& path) {
    QString const full = QFileInfo(path).absoluteFilePath();
    // Removing first moves a known path to the front instead of doubling it: adding c to a, b, c
    // gives c, a, b.
    m_paths.removeAll(full);
    m_paths.prepend(full);
    while (m_paths.size() > m_size) m_paths.removeLast();
}

void CRecentFileList::Remove(int index) {
    if (index >= 0 && index < m_paths.size()) m_paths.removeAt(index);
}

void CRecentFileList::ReadList(QSettings& settings) {
    m_paths.clear();
    settings.beginGroup(m_section);
    for (int i = 1; i <= m_size; ++i) {
        QString const path = settings.value(QStringLiteral("File%1").arg(i)).toString();
        // Gaps close up: with File2 missing, File3 becomes index 1.
        if (!path.isEmpty() && !m_paths.contains(path)) m_paths.append(path);
    }
    settings.endGroup();
}

void CRecentFileList::WriteList(QSettings& settings) const {
    settings.beginGroup(m_section);
    // Empties the group, so a list that shrank from four to three leaves no old File4.
    settings.remove(QString());
    for (int i = 0; i < m_paths.size(); ++i) settings.setValue(QStringLiteral("File%1").arg(i + 1), m_paths[i]);
    settings.endGroup();
    settings.sync();
}
