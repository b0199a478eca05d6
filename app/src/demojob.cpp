#include "demojob.h"

#include "vxdb/vxjob.h"
#include "vxip/vximportfiles.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace {

// Why an entry of the folder is no file to read, or empty when it is one. A named pipe or a device
// is never opened: reading one could wait for ever.
QString NotAFile(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) {
        if (errno == ELOOP)
            return QStringLiteral("a symbolic link that leads round in a loop");
        if (errno == ENOENT)
            return QStringLiteral("a symbolic link to nothing");
        return QString::fromLocal8Bit(std::strerror(errno));
    }
    if (S_ISREG(st.st_mode))
        return {};
    if (S_ISFIFO(st.st_mode))
        return QStringLiteral("a named pipe, not a file");
    if (S_ISSOCK(st.st_mode))
        return QStringLiteral("a socket, not a file");
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))
        return QStringLiteral("a device, not a file");
    return QStringLiteral("not a file");
}

} // namespace

QString VXLoadDemoJob(CVXJob& job, const QString& folder)
{
    const QDir dir(folder);
    QStringList files;
    QList<VXImportFailure> failures;
    // Pipes, devices and links that lead nowhere are listed too, so that none is left out unsaid.
    for (const QString& name : dir.entryList(QDir::Files | QDir::System, QDir::Name)) {
        if (name.startsWith(QLatin1String("README"), Qt::CaseInsensitive) ||
            name.startsWith(QLatin1String("LICENSE"), Qt::CaseInsensitive))
            continue;
        const QString path = dir.filePath(name);
        if (const QString why = NotAFile(path); !why.isEmpty())
            failures << VXImportFailure{path, 0, why};
        else
            files << path;
    }
    if (files.isEmpty() && failures.isEmpty())
        return QStringLiteral("There are no layer files in '%1'.").arg(folder);
    QList<VXImportFailure> unread;
    VXImportReadableFilesIntoJob(job, files, &unread);
    failures << unread;
    job.UpdateLastUsed();
    if (failures.isEmpty())
        return {};
    QString text = QStringLiteral("These files in '%1' could not be read and were left out:\n").arg(folder);
    for (const VXImportFailure& f : failures) {
        text += u'\n' + QDir(folder).relativeFilePath(f.path);
        text += f.line > 0 ? QStringLiteral(", line %1: %2").arg(f.line).arg(f.reason) : QStringLiteral(": ") + f.reason;
    }
    return text;
}
