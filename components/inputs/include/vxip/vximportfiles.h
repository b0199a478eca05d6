#pragma once
// Files into one job, the way the command-line tools and the demo job take them: a workfile is
// read into the job, a drill or rout file goes to the hole and rout layers, any other layer file
// to the next free layer.

#include <QString>
#include <QStringList>

class CVXJob;

// Stops at the first file that fails; error then says "FILE:LINE: reason" (line 0 when the
// reader named none).
bool VXImportFilesIntoJob(CVXJob& job, const QStringList& paths, QString* error);
