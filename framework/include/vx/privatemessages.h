#pragma once
// The private messages that cross subsystem and component boundaries. A subsystem's own
// messages are declared beside it with VX_PRIVATE_MESSAGE.

#include "vx/message.h"

namespace vx {

VX_PRIVATE_MESSAGE(WM_EXPLORER_EDIT, 0x8000);      // an explorer tree to its parent: wParam 1 before a change
                                                   // of the job (a zero reply skips it), 0 after
VX_PRIVATE_MESSAGE(WM_EXPLORER_REFRESH, 0x8001);   // sent to the explorer bar's descendants
VX_PRIVATE_MESSAGE(WM_EXPLORER_SETJOB, 0x8004);    // lParam: the job, an identity token
// To a property page shown beside a list: take over the page's values; nonzero when taken.
// lParam: null, or an int* that a line-object page sets to 1 when its From end is chosen.
VX_PRIVATE_MESSAGE(WM_PAGE_APPLY, 0x8009);
// To a property page: show the From (wParam 1) or To (0) end; lParam: the sending window.
VX_PRIVATE_MESSAGE(WM_PAGE_GOTO_OBJECT, 0x801D);
VX_PRIVATE_MESSAGE(WM_DFM_REFRESH, 0x8014);        // sent to the DFM bars' descendants
VX_PRIVATE_MESSAGE(WM_AUTOSAVE_SETMINUTES, 0x8015); // to the timer thread
VX_PRIVATE_MESSAGE(WM_AUTOSAVE_DUE, 0x8016);       // posted to the application by the timer thread

// The WM_NOTIFY code an explorer tree sends its parent when it gets the keyboard focus.
inline constexpr int NM_EXPLORER_SETFOCUS = 0x8007;

} // namespace vx
