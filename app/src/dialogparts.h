#pragma once
// Parts the shell's small dialogs and pages share.

#include "vx/dialog.h"

#include <QString>

#include <cstdint>
#include <initializer_list>
#include <utility>

class QGridLayout;
class QHBoxLayout;
class QListWidget;

// The row of OK (the default button) and Cancel, right-aligned, bound to IDOK and IDCANCEL.
QHBoxLayout* OkCancelRow(vx::DialogCore& dialog);
// A list with its label above it in a grid, the label's mnemonic leading to the list.
QListWidget* AddLabelledList(vx::DialogCore& dialog, QGridLayout& grid, int row, int column, int id,
                             const QString& label);
// The help ids of the dialog's controls.
void SetHelpIds(vx::DialogCore& dialog, std::initializer_list<std::pair<int, uint32_t>> pairs);
