#pragma once
// The recent-file list, kept in the profile's section "Recent File List" as File1..Filen.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

class QMenu;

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

    // Puts the entries in place of the placeholder item (the action whose data is placeholderId)
    // of menu, on the menu's aboutToShow; an empty list shows the placeholder greyed. An entry
    // runs command placeholderId + index through onCommand.
    void UpdateMenu(QMenu& menu, const QString& currentDir, const std::function<void(uint32_t id)>& onCommand,
                    uint32_t placeholderId = 57616) const;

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
