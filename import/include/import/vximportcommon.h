#pragma once
// What the import dialogs share: the three status icons and the posted messages of the lists.

#include "vx/message.h"

#include <QIcon>
#include <QString>

#include <initializer_list>
#include <utility>

class QBoxLayout;
namespace vx {
class DialogCore;
}

// 0 green check (ready), 1 yellow bar (ready with a doubt), 2 red cross (not ready or failed).
enum VXImportIcon : int { VXICON_READY = 0, VXICON_DOUBT = 1, VXICON_FAILED = 2 };
QIcon VXImportStatusIcon(int index);

VX_PRIVATE_MESSAGE(WM_IMPORT_CHECKCHANGED, 0x8018); // wParam row, lParam the row's token
VX_PRIVATE_MESSAGE(WM_IMPORT_REMOVEFILE, 0x8019);   // wParam row, lParam the row's token

// Opens a file for viewing or editing: $VISUAL or $EDITOR with the path as its one argument,
// else the desktop's opener. False when nothing could be started.
bool OpenInTextEditor(const QString& path);

// The dialog's buttons (id, text) in a row at the right, appended to layout; OK is the default.
void VXAddButtonRow(vx::DialogCore& dialog, QBoxLayout* layout, std::initializer_list<std::pair<int, const char*>> buttons);
