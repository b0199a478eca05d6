/*
 * Keeps the most recently used file paths, newest first, and shows them as menu entries. ReadList
 * and WriteList move the list to and from numbered profile entries, Add and Remove change it in
 * memory, and UpdateMenu rebuilds the entries in front of a placeholder action. The menu does not
 * follow the list by itself, so call UpdateMenu after a change.
 */
#include "vx/recentfilelist.h"

#include "vx/profile.h"

#include <QDir>
#include <QFileInfo>
#include <QMenu>

namespace vx {

RecentFileList::RecentFileList(int size, QString section, QString entryFormat)
    : m_size(size < 1 ? 1 : size), m_section(std::move(section)), m_entryFormat(std::move(entryFormat))
{
}

void RecentFileList::Add(const QString& path)
{
    if (path.isEmpty())
        return;
    // Removing the path first moves a known file to the front instead of listing it twice: with A,
    // B, C, adding C gives C, A, B. The comparison is exact, including case.
    m_paths.removeAll(path);
    m_paths.prepend(path);
    while (m_paths.size() > m_size)
        m_paths.removeLast();
}

void RecentFileList::Remove(int index)
{
    if (index >= 0 && index < m_paths.size())
        m_paths.removeAt(index);
}

void RecentFileList::ReadList(const Profile& profile)
{
    m_paths.clear();
    // Profile entries are numbered from 1. Missing and repeated ones are skipped, so the list has
    // no gaps even if the profile has.
    for (int i = 1; i <= m_size; ++i) {
        const QString path = profile.GetProfileString(m_section, m_entryFormat.arg(i));
        if (!path.isEmpty() && !m_paths.contains(path))
            m_paths << path;
    }
}

void RecentFileList::WriteList(Profile& profile) const
{
    for (int i = 1; i <= m_size; ++i) {
        const QString key = m_entryFormat.arg(i);
        if (i <= m_paths.size())
            profile.WriteProfileString(m_section, key, m_paths[i - 1]);
        else
            profile.WriteProfileString(m_section, key, QString());
    }
}

QString RecentFileList::GetDisplayName(int index, const QString& currentDir) const
{
    if (index < 0 || index >= m_paths.size())
        return {};
    const QString& path = m_paths[index];
    const QFileInfo info(path);
    QString name;
    // A file directly in the current folder is shown by name alone; others are shortened to 30
    // characters where possible.
    if (!currentDir.isEmpty() &&
        QDir::cleanPath(info.absolutePath()) == QDir::cleanPath(QFileInfo(currentDir).absoluteFilePath()))
        name = info.fileName();
    else
        name = AbbreviatePath(path, 30, true);
    // Menus take a single ampersand as a shortcut mark, so "R&D.txt" has to be written "R&&D.txt".
    // Done after shortening, so the extra character does not count towards the limit.
    name.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return name;
}

QString RecentFileList::MenuText(int index, const QString& currentDir) const
{
    // Index 0 gives "&1 name", with 1 as its shortcut key; index 9 gives "&10 name", whose key is
    // 1 again.
    return QStringLiteral("&%1 %2").arg(index + 1).arg(GetDisplayName(index, currentDir));
}

void RecentFileList::UpdateMenu(QMenu& menu, const QString& currentDir,
                                const std::function<void(uint32_t id)>& onCommand, uint32_t placeholderId) const
{
    static const char* const kEntry = "vxRecentFileEntry";
    QAction* placeholder = nullptr;
    const QList<QAction*> actions = menu.actions();
    for (QAction* a : actions) {
        // This test must come before the id test: the first entry carries the placeholder's own id
        // and would otherwise be taken for it.
        if (a->property(kEntry).toBool()) {
            menu.removeAction(a);
            // Deleted later, because the update may have been started by this very action's
            // triggered signal.
            a->deleteLater();
        } else if (!placeholder && a->data().toUInt() == placeholderId) {
            placeholder = a;
        }
    }
    if (!placeholder)
        return;
    // The placeholder stays in the menu even when hidden, since it marks where entries go and is
    // searched for on the next update.
    placeholder->setVisible(m_paths.isEmpty());
    if (m_paths.isEmpty()) {
        placeholder->setEnabled(false);
        return;
    }
    for (int i = 0; i < m_paths.size(); ++i) {
        auto* entry = new QAction(MenuText(i, currentDir), &menu);
        // The id encodes the list index: with placeholder 1000, the third entry sends 1002.
        const uint32_t id = placeholderId + uint32_t(i);
        entry->setData(id);
        entry->setProperty(kEntry, true);
        QObject::connect(entry, &QAction::triggered, &menu, [onCommand, id] {
            if (onCommand)
                onCommand(id);
        });
        menu.insertAction(placeholder, entry);
    }
}

QString AbbreviatePath(const QString& path, int maxLength, bool atLeastName)
{
    if (path.size() <= maxLength)
        return path;
    const QString name = QFileInfo(path).fileName();
    QStringList parts = path.split(QLatin1Char('/'));
    // parts: root ("" for an absolute path), first folder, ..., file name.
    if (parts.size() >= 4) {
        // "/home/user/projects/alpha/report.txt" has 36 characters. With a limit of 30 the head is
        // "/home/...", and the first candidate that fits is "/home/.../alpha/report.txt" with 26.
        const QString head = parts[0] + QLatin1Char('/') + parts[1] + QStringLiteral("/...");
        // Drop folders after the first until it fits.
        for (int keepFrom = 2; keepFrom < parts.size(); ++keepFrom) {
            const QString candidate = head + QLatin1Char('/') + parts.mid(keepFrom).join(QLatin1Char('/'));
            if (candidate.size() <= maxLength)
                return candidate;
        }
    }
    // With atLeastName the bare name is returned even when it is too long; without it, a name that
    // does not fit gives an empty string.
    if (atLeastName || name.size() <= maxLength)
        return name;
    return {};
}

} // namespace vx
