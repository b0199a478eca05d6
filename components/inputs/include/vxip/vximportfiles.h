#pragma once
// Files into one job, the way the command-line tools and the demo job take them: a workfile is
// read into the job, a drill or rout file goes to the hole and rout layers, any other layer file
// to the next free layer.

#include <QList>
#include <QString>
#include <QStringList>

class CVXJob;

// A file that could not be imported, and why.
struct VXImportFailure {
    QString path;
    int line = 0; // 0 when the reader named none
    QString reason;
    // "FILE:LINE: reason"
    QString Text() const;
};

// Stops at the first file that fails; error then says "FILE:LINE: reason" (line 0 when the
// reader named none).
bool VXImportFilesIntoJob(CVXJob& job, const QStringList& paths, QString* error);
// Imports every file that reads and leaves out the others, which failures lists in the order of
// paths. Returns how many files were imported.
int VXImportReadableFilesIntoJob(CVXJob& job, const QStringList& paths, QList<VXImportFailure>* failures);
