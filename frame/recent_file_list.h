#pragma once

#include <QString>
#include <QStringList>

class QSettings;

// The recent-file list: at most `size` full paths, newest first, kept in the
// application's settings under `section` as File1, File2, ...
class CRecentFileList {
public:
    CRecentFileList(QString section, int size);

    void Add(QString const& path);
    void Remove(int index);
    int GetSize() const { return m_size; }
    int GetCount() const { return static_cast<int>(m_paths.size()); }
    QString const& operator[](int index) const { return m_paths[index]; }
    QStringList const& Paths() const { return m_paths; }

    void ReadList(QSettings& settings);
    void WriteList(QSettings& settings) const;

private:
    QString m_section;
    int m_size;
    QStringList m_paths;
};
