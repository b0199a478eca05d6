#pragma once
// Where AutoRecover copies live and how they are named, the backup copy beside a workfile, and
// the start-up scan for copies that an earlier run left behind.

#include <QString>
#include <QStringList>

// The private per-user folder of AutoRecover and Recovered files (mode 0700, under the user's
// data location). Created on demand; empty when it cannot be made or is not a plain folder.
QString VXAutoRecoverFolder();
// Tests point the folder elsewhere; an empty path restores the default.
void VXSetAutoRecoverFolder(const QString& folder);

// The next free AutoRecover name for a document title: the folder + "AutoRecovery save (n) of "
// + title + ".vwk", n one above the largest number already used for that title.
QString GetAutosaveFileName(const QString& folder, const QString& title);

// The backup copy of a workfile: its folder + "Backup of " + its file name.
QString VXBackupPath(const QString& workfile);
// Copies the workfile to its backup name, replacing an earlier backup atomically. Nothing for an
// empty path or a file that does not exist yet; "Unable to create Backup copy" when copying
// fails. True when nothing failed.
bool MakeBackup(const QString& workfile);

// Whether the profile's Settings ask for a backup before each save (BACKUP is "TRUE").
bool VXIsBackupOn();

// Renames every AutoRecover file of the folder that no running instance holds to its
// "Recovered" name and lists the new paths. A file that cannot be renamed stays for the next
// start.
QStringList CollectRecoveredFiles(const QString& folder);
// Start-up: collects the files and, when there are any, offers them in the recover dialog.
void RecoverAutosaveFiles();
