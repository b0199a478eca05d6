#include "demojob.h"

#include "vxdb/vxjob.h"
#include "vxip/vximportfiles.h"

#include <QDir>

QString VXLoadDemoJob(CVXJob& job, const QString& folder)
{
    const QDir dir(folder);
    QStringList files;
    for (const QString& name : dir.entryList(QDir::Files, QDir::Name)) {
        if (!name.startsWith(QLatin1String("README"), Qt::CaseInsensitive) &&
            !name.startsWith(QLatin1String("LICENSE"), Qt::CaseInsensitive))
            files << dir.filePath(name);
    }
    if (files.isEmpty())
        return QStringLiteral("There are no layer files in '%1'.").arg(folder);
    QList<VXImportFailure> failures;
    VXImportReadableFilesIntoJob(job, files, &failures);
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
