#pragma once
// Message boxes and the widget prompter. Every message box goes through the data model's
// prompter, so tests answer them with a scripted one.

#include "vxdb/vxprompter.h"

#include <QString>

#include <cstdint>

namespace vx {

// Message-box type flags.
inline constexpr unsigned MB_OK = 0x0;
inline constexpr unsigned MB_OKCANCEL = 0x1;
inline constexpr unsigned MB_YESNOCANCEL = 0x3;
inline constexpr unsigned MB_YESNO = 0x4;
inline constexpr unsigned MB_TYPEMASK = 0xF;
inline constexpr unsigned MB_ICONSTOP = 0x10;
inline constexpr unsigned MB_ICONERROR = MB_ICONSTOP;
inline constexpr unsigned MB_ICONQUESTION = 0x20;
inline constexpr unsigned MB_ICONEXCLAMATION = 0x30;
inline constexpr unsigned MB_ICONWARNING = MB_ICONEXCLAMATION;
inline constexpr unsigned MB_ICONINFORMATION = 0x40;
inline constexpr unsigned MB_ICONMASK = 0xF0;
inline constexpr unsigned MB_DEFBUTTON1 = 0x000;
inline constexpr unsigned MB_DEFBUTTON2 = 0x100;
inline constexpr unsigned MB_DEFBUTTON3 = 0x200;
inline constexpr unsigned MB_DEFMASK = 0xF00;

// The prompt a message box of these flags asks. Without an icon flag the level is 2, the
// exclamation the framework adds.
VXPrompt PromptFor(const QString& text, unsigned mbType, uint32_t helpId = 0, const QString& caption = {});

// Shows the box through the installed prompter; answers 1 OK, 2 Cancel, 6 Yes, 7 No. An empty
// caption gives the application's title.
int MessageBox(const QString& text, unsigned mbType = MB_OK, uint32_t helpId = 0, const QString& caption = {});

// The prompter of the program: a QMessageBox with the icon of the level, the buttons of the
// kind, the default button and, when the prompt has a help id, a Help button.
class QtPrompter : public IVXPrompter {
public:
    int Ask(const VXPrompt& prompt) override;
    void Beep() override;
};

} // namespace vx
