#pragma once
// File-dialog filters from the string table's "text|patterns|" form, and the file dialogs of the
// shortcut and toolbar files.

#include "vx/ui.h"

#include <QString>

#include <cstdint>

// "All Files (*.*)|*.*|" gives "All Files (*)": the text before its parenthesis and the
// patterns, "*.*" meaning any file.
QString FileDialogFilter(uint32_t stringId);

// An open dialog for a file that must exist, or a save dialog that asks before replacing one,
// with the filter of the string and the folder to start in; empty after Cancel.
QString AskFileName(vx::FileDialogRequest::Mode mode, uint32_t filterStringId, const QString& folder = {});
