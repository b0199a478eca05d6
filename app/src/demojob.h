#pragma once
// The demo job: the layer files of a folder imported into one job and saved as a workfile, which
// the program then opens as it opens any workfile named on its command line.

#include <QString>

// The folder's files in name order (its README and LICENSE aside) into a workfile in outDir;
// the workfile's path, or empty with the reason in error.
QString VXMakeDemoWorkfile(const QString& folder, const QString& outDir, QString* error);
