#pragma once
// The demo job: the layer files of a folder imported into the job of a new, untitled document,
// so that its Save asks where to keep it and nothing points at a file that goes away.

#include <QString>

class CVXJob;

// Imports the folder's files in name order (its README and LICENSE aside) into job. The files
// that read are loaded; answers the message for the user that names each file left out and why,
// or that the folder holds no layer files; empty when every file was loaded.
QString VXLoadDemoJob(CVXJob& job, const QString& folder);
