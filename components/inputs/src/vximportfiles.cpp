#include "vxip/vximportfiles.h"

#include "vxip/vxinputs.h"

#include "vxdb/vxarchive.h"
#include "vxdb/vxjob.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// The reader's message names the line as "line N: reason" or "FILE:N: reason"; both become
// FILE:LINE: reason.
QString InputError(const QString& path, const QString& error)
{
    QString e = error;
    // The reader names the file first ("NAME: ..." or "PATH: ..."); the path leads here instead.
    for (const QString& prefix : {path + QStringLiteral(": "), QFileInfo(path).fileName() + QStringLiteral(": ")})
        if (e.startsWith(prefix)) {
            e = e.mid(prefix.size());
            break;
        }
    static const QRegularExpression line(QStringLiteral("^[Ll]ine (\\d+)[:,] *(.*)$"));
    const QRegularExpressionMatch m = line.match(e);
    if (m.hasMatch())
        return QStringLiteral("%1:%2: %3").arg(path, m.captured(1), m.captured(2));
    return QStringLiteral("%1:0: %2").arg(path, e);
}

} // namespace

bool VXImportFilesIntoJob(CVXJob& job, const QStringList& paths, QString* error)
{
    for (const QString& path : paths) {
        if (CVXJob::FileIsJobFile(path) == 1) {
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly)) {
                *error = QStringLiteral("%1:0: %2").arg(path, f.errorString());
                return false;
            }
            try {
                CVXArchive ar(&f, CVXArchive::load, path);
                job.Serialize(ar);
            } catch (const CVXException& e) {
                *error = QStringLiteral("%1:0: %2").arg(path, e.message());
                return false;
            }
            continue;
        }
        CVXImportListNode node(&job, path);
        if (!node.Recognize()) {
            *error = InputError(path, node.GetImportErrorStr().isEmpty()
                                          ? QStringLiteral("the file type was not recognised")
                                          : node.GetImportErrorStr());
            return false;
        }
        const int dest = node.IsDrillOrRout() ? IMPDEST_HOLES_ROUTS : IMPDEST_UNASSIGNED;
        if (node.ImportLyrTypeFile(dest, 0) != 1) {
            *error = InputError(path, node.GetImportErrorStr());
            return false;
        }
    }
    return true;
}
