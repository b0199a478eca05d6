#pragma once
// Shared pieces of the dynamic-dialog tests: a fixture that records internal errors instead of
// ending the program and fixes the clock, and helpers that reach a running dialog's fields.

#include "gddialog.h"
#include "gdfields.h"
#include "gdrun.h"
#include "gdsmalldlgs.h"
#include "gdstrings.h"

#include "vx/test/testsupport.h"
#include "vxgd/getdata.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

// Texts in test messages as text.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace gdtest {

using vx::test::HelpSeam;
using vx::test::ModalDriverSeam;
using vx::test::Prompter;
using vx::test::ScriptedUiSeam;

class GetdataTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_previousExit = vxgd::SetInternalErrorExit([this](const QString& message) { m_internalErrors << message; });
        vxgd::SetGetdataClock([] { return QDateTime(QDate(2026, 12, 14), QTime(21, 5)); });
        vxgd::ResetPrintChoices();
        GetdataHelpInit(nullptr);
    }
    void TearDown() override
    {
        vxgd::SetInternalErrorExit(std::move(m_previousExit));
        vxgd::SetGetdataClock({});
        vxgd::SetPrinterSetup({});
        GetdataHelpInit(nullptr);
        EXPECT_TRUE(ModalDriverSeam().AllScriptsUsed()) << "a scripted dialog never ran";
    }

    QStringList m_internalErrors;

private:
    vxgd::InternalErrorExit m_previousExit;
};

// The script of the next lone dialog, with its page.
inline void ExpectDialog(std::function<void(vxgd::CVXDialogHost&, vxgd::CVXDialog&)> script)
{
    ModalDriverSeam().Expect<vxgd::CVXDialogHost>(
        [script = std::move(script)](vxgd::CVXDialogHost& host) { script(host, *host.Page()); });
}

inline void ExpectSheet(std::function<void(vxgd::CVXPropertySheet&)> script)
{
    ModalDriverSeam().Expect<vxgd::CVXPropertySheet>(std::move(script));
}

// The control of item index of the page's run.
inline QWidget* FieldWidget(vxgd::CVXDialog& page, int item)
{
    return page.GetDlgItem(page.Run()->SetupItems()[size_t(item)].controlId);
}

template <class W>
W* Field(vxgd::CVXDialog& page, int item)
{
    return dynamic_cast<W*>(FieldWidget(page, item));
}

// Focus into the window as the user would (the window active).
inline void Focus(QWidget* w, Qt::FocusReason reason = Qt::TabFocusReason)
{
    QApplication::setActiveWindow(w->window());
    w->setFocus(reason);
}

// Typing into an edit: the text and the edit notification.
inline void TypeInto(QWidget* w, const QString& text)
{
    auto* edit = qobject_cast<QLineEdit*>(w);
    ASSERT_TRUE(edit);
    Focus(edit);
    edit->setText(text);
    emit edit->textEdited(text);
}

// A key pressed where the focus is (or on w).
inline void Press(QWidget* w, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : w;
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QApplication::sendEvent(target, &release);
}

inline QStringList PromptTexts()
{
    QStringList texts;
    for (const VXPrompt& p : Prompter().Log())
        texts << p.text;
    return texts;
}

// An item of kind on value, labelled.
template <class T>
GetdataItem Item(T* value, int kind, GetdataParam param, const QString& label)
{
    GetdataItem item;
    item.value = value;
    item.kind = uint8_t(kind);
    item.param = param;
    item.label = label;
    return item;
}

} // namespace gdtest
