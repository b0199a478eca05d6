/*
 * Turns the style bits of a classic message box into a prompt, asks it and returns the answer.
 * MessageBox has PromptFor decode the bits and passes the result to the current prompter, so the
 * way of asking can be swapped without touching callers. QtPrompter is the one that shows a modal
 * QMessageBox and maps the clicked button back to an answer code.
 */
#include "vx/messagebox.h"

#include "vx/help.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace vx {

VXPrompt PromptFor(const QString& text, unsigned mbType, uint32_t helpId, const QString& caption)
{
    VXPrompt p;
    p.text = text;
    p.caption = caption;
    p.helpId = int(helpId);
    // The three bit groups are decoded independently, and unknown values fall back to a lone OK,
    // warning level and the first button. MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2 gives YesNo,
    // level 1 and default 2.
    switch (mbType & MB_TYPEMASK) {
    case MB_OKCANCEL: p.kind = VXPrompt::OkCancel; break;
    case MB_YESNOCANCEL: p.kind = VXPrompt::YesNoCancel; break;
    case MB_YESNO: p.kind = VXPrompt::YesNo; break;
    default: p.kind = VXPrompt::Message; break;
    }
    switch (mbType & MB_ICONMASK) {
    case MB_ICONSTOP: p.level = 3; break;
    case MB_ICONQUESTION: p.level = 1; break;
    case MB_ICONINFORMATION: p.level = 0; break;
    default: p.level = 2; break;
    }
    switch (mbType & MB_DEFMASK) {
    case MB_DEFBUTTON2: p.defaultButton = 2; break;
    case MB_DEFBUTTON3: p.defaultButton = 3; break;
    default: p.defaultButton = 1; break;
    }
    return p;
}

int MessageBox(const QString& text, unsigned mbType, uint32_t helpId, const QString& caption)
{
    return VXGetPrompter().Ask(PromptFor(text, mbType, helpId, caption));
}

int QtPrompter::Ask(const VXPrompt& prompt)
{
    QMessageBox box(QApplication::activeWindow());
    // Indexed by the prompt's level, so the order must follow the numbers PromptFor assigns, from
    // 0 for information to 3 for stop.
    static const QMessageBox::Icon icons[] = {QMessageBox::Information, QMessageBox::Question,
                                              QMessageBox::Warning, QMessageBox::Critical};
    box.setIcon(icons[qBound(0, prompt.level, 3)]);
    const QString title = prompt.caption.isEmpty() ? QApplication::applicationDisplayName() : prompt.caption;
    box.setWindowTitle(title.isEmpty() ? QStringLiteral("Lumora") : title);
    box.setText(prompt.text);

    struct Button {
        QMessageBox::StandardButton button;
        int answer;
    };
    QList<Button> buttons;
    switch (prompt.kind) {
    case VXPrompt::Message: buttons = {{QMessageBox::Ok, kVXAnswerOk}}; break;
    case VXPrompt::OkCancel:
        buttons = {{QMessageBox::Ok, kVXAnswerOk}, {QMessageBox::Cancel, kVXAnswerCancel}};
        break;
    case VXPrompt::YesNo:
        buttons = {{QMessageBox::Yes, kVXAnswerYes}, {QMessageBox::No, kVXAnswerNo}};
        break;
    case VXPrompt::YesNoCancel:
        buttons = {{QMessageBox::Yes, kVXAnswerYes},
                   {QMessageBox::No, kVXAnswerNo},
                   {QMessageBox::Cancel, kVXAnswerCancel}};
        break;
    }
    QMessageBox::StandardButtons standard;
    for (const Button& b : buttons)
        standard |= b.button;
    QPushButton* help = nullptr;
    box.setStandardButtons(standard);
    // Help stays out of the buttons list: it has no answer code and cannot become the default.
    if (prompt.helpId != 0)
        help = box.addButton(QMessageBox::Help);
    // Turns the 1-based choice into an index after clamping it: default 3 on a Yes/No prompt
    // becomes 2 and picks index 1, the No button.
    const int def = qBound(1, prompt.defaultButton, int(buttons.size())) - 1;
    box.setDefaultButton(buttons[def].button);
    // With Help added, a lone OK is no longer the only button, and Qt would not choose it for
    // Escape by itself.
    if (buttons.size() == 1)
        box.setEscapeButton(buttons[0].button);
    else if (QAbstractButton* cancel = box.button(QMessageBox::Cancel))
        box.setEscapeButton(cancel);

    for (;;) {
        box.exec();
        QAbstractButton* clicked = box.clickedButton();
        if (help && clicked == help) {
            // The help button shows the topic and leaves the question open.
            Help().ShowTopic(uint32_t(prompt.helpId));
            continue;
        }
        for (const Button& b : buttons) {
            if (clicked == box.button(b.button))
                return b.answer;
        }
        // Closed without a button: the escape answer.
        if (prompt.kind == VXPrompt::YesNo)
            return kVXAnswerNo;
        return prompt.kind == VXPrompt::Message ? kVXAnswerOk : kVXAnswerCancel;
    }
}

void QtPrompter::Beep()
{
    QApplication::beep();
}

} // namespace vx
