#pragma once
// The recent-file list, kept in the profile's section "Recent File List" as File1..Filen.

#include <QString>
#include <QStringList>

namespace vx {

class Profile;

class RecentFileList {
public:
    explicit RecentFileList(int size = 5, QString section = QStringLiteral("Recent File List"),
                            QString entryFormat = QStringLiteral("File%1"));

    int GetSize() const { return m_size; }
    int Count() const { return int(m_paths.size()); }
    const QStringList& Paths() const { return m_paths; }
    QString operator[](int i) const { return m_paths.value(i); }

    // Puts the path first (an equal path moves up) and keeps at most the size.
    void Add(const QString& path);
    void Remove(int index);

    void ReadList(const Profile& profile);
    void WriteList(Profile& profile) const;

    // The text of entry i in a menu: the file name when the file lies in currentDir, else the
    // abbreviated path; an '&' is doubled.
    QString GetDisplayName(int index, const QString& currentDir) const;
    // "&n name" for entry index (0-based).
    QString MenuText(int index, const QString& currentDir) const;

private:
    int m_size;
    QString m_section;
    QString m_entryFormat;
    QStringList m_paths;
};

// The root and the first folder, "/...", then as many of the last folders as fit in maxLength,
// then the file name; only the file name when even that does not fit (atLeastName).
QString AbbreviatePath(const QString& path, int maxLength, bool atLeastName);

} // namespace vx
