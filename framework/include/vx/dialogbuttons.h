#pragma once
// The OK and Cancel buttons of the small dialogs.

class QHBoxLayout;

namespace vx {

class DialogCore;

// OK (the default button) and Cancel in a row of their own, bound to IDOK and IDCANCEL, made
// children of the dialog's widget; the caller places the row and adds any stretch.
QHBoxLayout* OkCancelButtons(DialogCore& dialog);

} // namespace vx
