#pragma once
// Controls keep their ids (and their own help ids) as properties, so that dialogs built in code
// find them by id and context help can ask by id.

#include <cstdint>

class QWidget;

namespace vx {

inline constexpr int IDC_STATIC = 0xFFFF;

void SetControlId(QWidget* control, int id);
// The control's id; -1 when it has none.
int ControlId(const QWidget* control);
// The control's own (window context) help id; 0 when it has none.
void SetHelpId(QWidget* control, uint32_t helpId);
uint32_t HelpIdOf(const QWidget* control);
// The descendant of root with the id, or null.
QWidget* FindControl(const QWidget* root, int id);

} // namespace vx
