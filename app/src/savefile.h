#pragma once
// Whole-file writes that replace a file only once the new bytes are all on disk.

#include <QByteArray>
#include <QString>

// Writes data to path through a temporary file in the same folder and renames it over path.
// False, with the reason in error, when any byte could not be written; path is then untouched.
bool WriteFileAtomically(const QString& path, const QByteArray& data, QString* error = nullptr);
