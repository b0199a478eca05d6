#pragma once
// The toolbar buttons' icons, drawn by the program itself; a command without one is shown as a
// text button.

#include <QIcon>

#include <cstdint>

// The icon of a command, made once; a null icon when the command has none.
QIcon VXToolBarIcon(uint32_t command);
bool VXHasToolBarIcon(uint32_t command);
