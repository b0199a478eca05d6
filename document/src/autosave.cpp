/*
 * Names AutoRecover copies, makes backups before saves and brings leftover copies back at
 * start-up. A copy's file name carries its state: the AutoRecovery prefix marks one that may still
 * be in use, and renaming it to the Recovered prefix takes it out of later scans and numbering.
 * The lock file beside a copy decides whether it may be renamed. When no usable folder exists, the
 * folder path is empty and the start-up scan finds nothing.
 */
#include "document/autosave.h"

#include "document/docstrings.h"
#include "document/recoverfiles.h"

#include "vx/messagebox.h"
#include "vx/profile.h"
#include "vxdb/vxarchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>
#include <QStandardPaths>

#include <unistd.h>

namespace {

QString g_folderOverride;

const QString kAutoPrefix = QStringLiteral("AutoRecovery save");
const QString kRecoveredPrefix = QStringLiteral("Recovered");

} // namespace

void VXSetAutoRecoverFolder(const QString& folder) { g_folderOverride = folder; }

QString VXAutoRecoverFolder()
{
    QString folder = g_folderOverride;
    if (folder.isEmpty()) {
        const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        if (base.isEmpty())
            return {};
        folder = base + QStringLiteral("/Lumora/AutoRecover");
    }
    folder = QDir::cleanPath(folder);
    if (!QDir().mkpath(folder))
        return {};
    const QFileInfo info(folder);
    // A planted link or a folder of someone else is not ours to write into.
    if (info.isSymLink() || !info.isDir() || info.ownerId() != uint(::getuid()))
        return {};
    // Set on every call, so a folder that already existed with wider permissions is narrowed too.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return folder + QLatin1Char('/');
}

QString GetAutosaveFileName(const QString& folder, const QString& title)
{
    const QString suffix = QStringLiteral(" of ") + title + QStringLiteral(".vwk");
    int largest = 0;
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    for (const QString& name : names) {
        // The length test stops prefix and suffix from matching overlapping characters.
        if (!name.startsWith(kAutoPrefix) || !name.endsWith(suffix) ||
            name.size() < kAutoPrefix.size() + suffix.size())
            continue;
        int n = 0;
        // The prefix has no parenthesis, so the first pair is the number's even when the title
        // contains some. Text that is not an int counts as 0.
        const qsizetype open = name.indexOf(QLatin1Char('('));
        const qsizetype close = name.indexOf(QLatin1Char(')'));
        if (open >= 0 && close > open) {
            bool ok = false;
            n = name.mid(open + 1, close - open - 1).toInt(&ok);
            if (!ok)
                n = 0;
        }
        largest = std::max(largest, n);
    }
    // With (2) and (5) present the result is (6); gaps are not reused. An empty folder gets no
    // slash, which would otherwise point the name at the root.
    QString dir = folder;
    if (!dir.isEmpty() && !dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir + kAutoPrefix + QStringLiteral(" (") + QString::number(largest + 1) + QLatin1Char(')') + suffix;
}

QString VXBackupPath(const QString& workfile)
{
    if (workfile.isEmpty())
        return {};
    const QFileInfo info(workfile);
    return QDir(info.absolutePath()).filePath(QStringLiteral("Backup of ") + info.fileName());
}

bool MakeBackup(const QString& workfile)
{
    if (workfile.isEmpty() || !QFileInfo(workfile).isFile())
        return true;
    QFile in(workfile);
    QSaveFile out(VXBackupPath(workfile));
    bool ok = in.open(QIODevice::ReadOnly) && out.open(kVXSaveFileMode);
    while (ok && !in.atEnd()) {
        const QByteArray block = in.read(1 << 16);
        // An empty block before the end means a read error, and a short write means the data did
        // not all fit; both end the copy.
        ok = !block.isEmpty() && out.write(block) == block.size();
    }
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // copy leaves the earlier backup intact.
    ok = ok && out.commit();
    if (!ok) {
        out.cancelWriting();
        vx::MessageBox(DocText::BackupFailed(), vx::MB_OK);
    }
    return ok;
}

bool VXIsBackupOn()
{
    return vx::AppProfile().GetProfileString(QStringLiteral("Settings"), QStringLiteral("BACKUP"),
                                             QStringLiteral("FALSE")) == QLatin1String("TRUE");
}

QStringList CollectRecoveredFiles(const QString& folder)
{
    QStringList recovered;
    if (folder.isEmpty())
        return recovered;
    const QDir dir(folder);
    const QStringList names = dir.entryList({kAutoPrefix + QStringLiteral("*.vwk")}, QDir::Files);
    for (const QString& name : names) {
        const QString path = dir.filePath(name);
        // Another running instance holds its copy's lock; a crashed one left a stale lock.
        QLockFile lock(path + QStringLiteral(".lock"));
        // Zero turns off expiry by age, so a long-running instance keeps its lock; a lock whose
        // process has died can still be taken over.
        lock.setStaleLockTime(0);
        if (!lock.tryLock(0))
            continue;
        // "AutoRecovery save (2) of A.vwk" becomes "Recovered (2) of A.vwk". QFile::rename refuses
        // an existing target, so an earlier recovered file is not overwritten.
        const QString target = dir.filePath(kRecoveredPrefix + name.mid(kAutoPrefix.size()));
        if (QFile::rename(path, target))
            recovered << target;
        lock.unlock();
    }
    return recovered;
}

void RecoverAutosaveFiles()
{
    const QStringList files = CollectRecoveredFiles(VXAutoRecoverFolder());
    if (files.isEmpty())
        return;
    // The dialog keeps a reference to the list, so files must outlive it.
    CVXRecoverFiles dlg(files);
    dlg.DoModal();
}
