/*
 * Writes through QSaveFile, so path changes only at commit(); a short write returns before that
 * and the temporary file is discarded.
 */
#include "savefile.h"

#include "vxdb/vxarchive.h"

#include <QSaveFile>

bool WriteFileAtomically(const QString& path, const QByteArray& data, QString* error)
{
    QSaveFile file(path);
    if (file.open(kVXSaveFileMode) && file.write(data) == data.size() && file.commit())
        return true;
    if (error)
        *error = file.errorString();
    return false;
}
