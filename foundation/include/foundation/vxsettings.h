#pragma once
// The program's options in the "Settings" section of the profile: the three Edit options read at
// start-up and the default directory of each kind of file.

#include <QString>

#include <functional>

// The Edit options (true exactly when the stored integer is 1).
bool RtDblClickZoom();
bool AutoMaximize();
bool LeftClickSelect();
void SaveRtDblClickZoom(bool on);
void SaveAutoMaximize(bool on);
void SaveLeftClickSelect(bool on);

// Reads the Edit options, runs buildCommandTable, then loads the filter name and directory of
// every path kind; answers the command table's result.
bool LoadStartupSettings(const std::function<bool()>& buildCommandTable);

// The kinds of file with a default directory, 0 to 6.
enum : int {
    PATH_JOB, PATH_EXPORT, PATH_SCRIPT, PATH_ZORIZURA, PATH_DIZADE, PATH_VUDIZUV, PATH_PALVERO, PATH_KIND_COUNT
};
int GetPathKindCount();
int GetPathKind(int position);
QString PathKindFilterName(int kind);

// The kind's filter name and the directory stored for it: the profile's text when it names an
// existing directory, else the user's documents folder.
void LoadDefaultDirectory(int kind, QString* filterName, QString* directory);
// The directory in use for the kind (the loaded one until set or saved).
const QString& GetDefaultDirectory(int kind);
// A path that is neither a directory nor inside one is ignored.
void SetDefaultDirectory(int kind, const QString& path);
// As SetDefaultDirectory, and the directory is written to the profile.
void SaveDefaultDirectory(int kind, const QString& path);

// The path when it is an existing directory, else its parent when that is one.
bool ValidateDirectory(const QString& path, QString* found);
// The part before the last '/', empty when there is none.
QString ParentDirectory(const QString& path);
