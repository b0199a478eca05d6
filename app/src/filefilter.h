#pragma once
// File-dialog filters from the string table's "text|patterns|" form.

#include <QString>

#include <cstdint>

// "All Files (*.*)|*.*|" gives "All Files (*)": the text before its parenthesis and the
// patterns, "*.*" meaning any file.
QString FileDialogFilter(uint32_t stringId);
