#include "demojob.h"

#include "vxdb/vxarchive.h"
#include "vxdb/vxjob.h"
#include "vxip/vximportfiles.h"

#include <QDir>

QString VXMakeDemoWorkfile(const QString& folder, const QString& outDir, QString* error)
{
    const QDir dir(folder);
    QStringList files;
    for (const QString& name : dir.entryList(QDir::Files, QDir::Name)) {
        if (!name.startsWith(QLatin1String("README"), Qt::CaseInsensitive) &&
            !name.startsWith(QLatin1String("LICENSE"), Qt::CaseInsensitive))
            files << dir.filePath(name);
    }
    if (files.isEmpty()) {
        *error = QStringLiteral("%1: no layer files").arg(folder);
        return {};
    }
    CVXJob job;
    if (!VXImportFilesIntoJob(job, files, error))
        return {};
    job.UpdateLastUsed();
    const QString path = QDir(outDir).filePath(QStringLiteral("demo.vwk"));
    try {
        job.SaveWorkfileAtomically(path);
    } catch (const CVXException& e) {
        *error = QStringLiteral("%1: %2").arg(path, e.message());
        return {};
    }
    return path;
}
