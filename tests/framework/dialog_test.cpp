/*
 * Drives modal dialogs without a user and checks the exchange of values between controls and
 * members. A script is registered with the modal driver before DoModal, which then calls it with
 * the open dialog. The script types, clicks and checks, and must see to it that the dialog ends.
 * DoDataExchange runs in both directions: on opening it loads the controls, and on OK it reads and
 * validates them, where a refused value shows a prompt and keeps the dialog open. Prompts are
 * answered from a queue filled beforehand and kept in a log.
 */
#include "vx/dialog.h"
#include "vx/help.h"
#include "vx/messagebox.h"
#include "vx/test/testsupport.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <functional>

namespace {

using vx::test::ModalDriverSeam;
using vx::test::Prompter;

// A dialog with one edit per value kind, a check box, a radio group and a combo.
class ValuesDialog : public vx::Dialog {
public:
    // The order of these IDs matters. BuildControls makes the edits by counting from IDC_INT to
    // IDC_TEXT, and the radio buttons follow each other because DDX_Radio is given only the first
    // of the group.
    enum { IDC_INT = 1001, IDC_UINT, IDC_BYTE, IDC_DOUBLE, IDC_FLOAT, IDC_TEXT, IDC_CHECK, IDC_RADIO1,
           IDC_RADIO2, IDC_COMBO };
    static constexpr int kTemplate = 130;

    ValuesDialog() : vx::Dialog(kTemplate) {}

    void BuildControls() override
    {
        auto* layout = new QVBoxLayout(this);
        for (int id = IDC_INT; id <= IDC_TEXT; ++id) {
            auto* edit = new QLineEdit(this);
            // The ID bound here is what DoDataExchange and the scripts use to find the control.
            BindControl(edit, id);
            layout->addWidget(edit);
        }
        auto* check = new QCheckBox(QStringLiteral("Check"), this);
        BindControl(check, IDC_CHECK);
        auto* r1 = new QRadioButton(QStringLiteral("One"), this);
        BindControl(r1, IDC_RADIO1);
        auto* r2 = new QRadioButton(QStringLiteral("Two"), this);
        BindControl(r2, IDC_RADIO2);
        auto* combo = new QComboBox(this);
        combo->addItems({"mm", "inch", "mil"});
        BindControl(combo, IDC_COMBO);
        auto* ok = new QPushButton(QStringLiteral("OK"), this);
        BindControl(ok, vx::IDOK);
        for (QWidget* w : {static_cast<QWidget*>(check), static_cast<QWidget*>(r1), static_cast<QWidget*>(r2),
                           static_cast<QWidget*>(combo), static_cast<QWidget*>(ok)})
            layout->addWidget(w);
    }

    // Serves both load and save, with the direction held in dx. Each DDV check stands directly
    // behind the DDX call of its own value, so a refusal is tied to the control just exchanged.
    void DoDataExchange(vx::DataExchange& dx) override
    {
        ++exchanges;
        vx::DDX_Text(dx, IDC_INT, m_int);
        vx::DDV_MinMaxInt(dx, m_int, -10, 100);
        vx::DDX_Text(dx, IDC_UINT, m_uint);
        vx::DDX_Text(dx, IDC_BYTE, m_byte);
        vx::DDX_Text(dx, IDC_DOUBLE, m_double);
        vx::DDV_MinMaxDouble(dx, m_double, 0.5, 2.25);
        vx::DDX_Text(dx, IDC_FLOAT, m_float);
        vx::DDX_Text(dx, IDC_TEXT, m_text);
        vx::DDV_MaxChars(dx, m_text, 5);
        vx::DDX_Check(dx, IDC_CHECK, m_check);
        vx::DDX_Radio(dx, IDC_RADIO1, m_radio);
        vx::DDX_CBIndex(dx, IDC_COMBO, m_combo);
        // A refused value doesn't leave this function by itself, so Failed() has to be asked
        // before the save counts as complete.
        if (dx.m_bSaveAndValidate && !dx.Failed())
            ++saves;
    }

    // The starting values pass their own checks: 5 lies in -10 to 100, 1.5 in 0.5 to 2.25, and
    // "abc" is shorter than 5. Pressing OK without a change is therefore accepted, and each save
    // case can alter a single control.
    int m_int = 5;
    unsigned m_uint = 7;
    uint8_t m_byte = 200;
    double m_double = 1.5;
    float m_float = 0.25f;
    QString m_text = "abc";
    int m_check = 1;
    // Index in the radio group counted from 0, so 1 is the second button, "Two".
    int m_radio = 1;
    int m_combo = 2;
    int exchanges = 0;
    int saves = 0;
};

TEST(DataExchange, LoadWritesTheValuesInCLocaleText)
{
    ValuesDialog d;
    // The script must be registered before DoModal, which runs it and returns once it is done.
    ModalDriverSeam().Expect(ValuesDialog::kTemplate, [](QDialog& dlg) {
        auto& v = static_cast<ValuesDialog&>(dlg);
        EXPECT_EQ(v.GetDlgItemText(ValuesDialog::IDC_INT), "5");
        EXPECT_EQ(v.GetDlgItemText(ValuesDialog::IDC_UINT), "7");
        EXPECT_EQ(v.GetDlgItemText(ValuesDialog::IDC_BYTE), "200");
        EXPECT_EQ(v.GetDlgItemText(ValuesDialog::IDC_DOUBLE), "1.5");
        EXPECT_EQ(v.GetDlgItemText(ValuesDialog::IDC_FLOAT), "0.25");
        EXPECT_EQ(v.GetDlgItemText(ValuesDialog::IDC_TEXT), "abc");
        EXPECT_EQ(v.IsDlgButtonChecked(ValuesDialog::IDC_CHECK), 1);
        EXPECT_EQ(v.IsDlgButtonChecked(ValuesDialog::IDC_RADIO2), 1);
        EXPECT_EQ(static_cast<QComboBox*>(v.GetDlgItem(ValuesDialog::IDC_COMBO))->currentIndex(), 2);
        // Leaves by Cancel, so the values are not read back.
        v.EndDialog(vx::IDCANCEL);
    });
    EXPECT_EQ(d.DoModal(), vx::IDCANCEL);
}

struct SaveCase {
    int control;
    const char* text;
    const char* message; // nullptr: accepted
};

TEST(DataExchange, SaveAcceptsTheTextOrShowsTheExactMessageAndFocusesTheControl)
{
    // Blanks around a number are allowed, but not inside it. Text that doesn't fit the type gets
    // the same message as text that is no number: 99999999999 is too large for an int, and 1e39 is
    // a valid double but beyond the float range. 101 can be read and only then fails the limit of
    // 100. 4294967295 is the largest 32-bit unsigned value and is accepted.
    const SaveCase cases[] = {
        {ValuesDialog::IDC_INT, " -7 ", nullptr},
        {ValuesDialog::IDC_INT, "+12", nullptr},
        {ValuesDialog::IDC_INT, "1 2", "Please enter an integer."},
        {ValuesDialog::IDC_INT, "", "Please enter an integer."},
        {ValuesDialog::IDC_INT, "4.0", "Please enter an integer."},
        {ValuesDialog::IDC_INT, "99999999999", "Please enter an integer."},
        {ValuesDialog::IDC_INT, "101", "Please enter an integer between -10 and 100."},
        {ValuesDialog::IDC_UINT, "-1", "Please enter a positive integer."},
        {ValuesDialog::IDC_UINT, "4294967295", nullptr},
        {ValuesDialog::IDC_BYTE, "256", "Please enter an integer between 0 and 255."},
        {ValuesDialog::IDC_BYTE, "\t255", nullptr},
        {ValuesDialog::IDC_DOUBLE, "2,5", "Please enter a number."},
        {ValuesDialog::IDC_DOUBLE, "nan", "Please enter a number."},
        {ValuesDialog::IDC_DOUBLE, "2.5", "Please enter a number between 0.5 and 2.25."},
        {ValuesDialog::IDC_DOUBLE, " 1e0 ", nullptr},
        {ValuesDialog::IDC_FLOAT, "1e39", "Please enter a number."},
        {ValuesDialog::IDC_TEXT, "abcdefgh", nullptr}, // the edit takes only 5 characters
        {ValuesDialog::IDC_TEXT, "abcde", nullptr},
    };
    for (const SaveCase& c : cases) {
        SCOPED_TRACE(c.text);
        Prompter().Clear();
        // Queued only where a message is expected, so an unexpected prompt in an accepted case
        // finds no answer and fails the test.
        if (c.message)
            Prompter().Answer(vx::IDOK);
        // A new dialog for each case, so that saves starts at 0 and the other controls hold
        // accepted values.
        ValuesDialog d;
        ModalDriverSeam().Expect(ValuesDialog::kTemplate, [&](QDialog& dlg) {
            vx::test::Type(dlg, c.control, QString::fromUtf8(c.text));
            vx::test::Click(dlg, vx::IDOK);
            if (c.message) {
                EXPECT_FALSE(d.IsEnded()) << "a refused value keeps the dialog open";
                EXPECT_EQ(vx::test::FocusedControl(dlg), d.GetDlgItem(c.control));
                auto* edit = static_cast<QLineEdit*>(d.GetDlgItem(c.control));
                // The whole text is selected, so the next typing replaces the refused value.
                EXPECT_EQ(edit->selectedText(), edit->text());
                // The refused OK left the dialog open, and the script has to end it itself.
                // Otherwise the driver would report a failure.
                d.EndDialog(vx::IDCANCEL);
            }
        });
        const int result = d.DoModal();
        if (c.message) {
            EXPECT_EQ(result, vx::IDCANCEL);
            // Stops here if the count is wrong, because the next lines read the entry at index 0.
            ASSERT_EQ(Prompter().Log().size(), 1);
            EXPECT_EQ(Prompter().Log()[0].text, QString::fromUtf8(c.message));
            EXPECT_EQ(Prompter().Log()[0].level, 2);
            EXPECT_EQ(d.saves, 0);
        } else {
            EXPECT_EQ(result, vx::IDOK);
            EXPECT_TRUE(Prompter().Log().isEmpty());
            EXPECT_EQ(d.saves, 1);
        }
    }
}

TEST(DataExchange, SavedValuesReachTheMembers)
{
    ValuesDialog d;
    // Each value set here differs from its starting value, so a member that was not written back
    // would show. 2.25 is the upper limit itself and must be accepted. It also has an exact binary
    // form, so comparing it with == is sound.
    ModalDriverSeam().Expect(ValuesDialog::kTemplate, [&](QDialog& dlg) {
        vx::test::Type(dlg, ValuesDialog::IDC_INT, "-3");
        vx::test::Type(dlg, ValuesDialog::IDC_DOUBLE, "2.25");
        vx::test::Type(dlg, ValuesDialog::IDC_TEXT, "xy");
        d.CheckDlgButton(ValuesDialog::IDC_CHECK, 0);
        vx::test::Click(dlg, ValuesDialog::IDC_RADIO1);
        static_cast<QComboBox*>(d.GetDlgItem(ValuesDialog::IDC_COMBO))->setCurrentIndex(0);
        vx::test::Click(dlg, vx::IDOK);
    });
    ASSERT_EQ(d.DoModal(), vx::IDOK);
    EXPECT_EQ(d.m_int, -3);
    EXPECT_EQ(d.m_double, 2.25);
    EXPECT_EQ(d.m_text, "xy");
    // BuildControls sets no length, so the limit of 5 on the edit comes from DDV_MaxChars.
    EXPECT_EQ(static_cast<QLineEdit*>(d.GetDlgItem(ValuesDialog::IDC_TEXT))->maxLength(), 5);
    EXPECT_EQ(d.m_check, 0);
    EXPECT_EQ(d.m_radio, 0);
    EXPECT_EQ(d.m_combo, 0);
}

// Counts the edit notifications that reach the dialog's map.
class NotifyDialog : public vx::Dialog {
    VX_DECLARE_COMMAND_MAP()
public:
    NotifyDialog() : vx::Dialog(131) {}
    void BuildControls() override
    {
        auto* edit = new QLineEdit(this);
        BindControl(edit, 1001);
    }
    void DoDataExchange(vx::DataExchange& dx) override { vx::DDX_Text(dx, 1001, m_value); }
    void OnEditChange() { ++changes; }
    void OnEditKillFocus() { ++killFocus; }
    int killFocus = 0;
    QString m_value = "loaded";
    int changes = 0;
};

const vx::CommandMap* NotifyDialog::ThisCommandMap()
{
    // Both notifications come from the same control 1001 and are told apart by their code.
    static const vx::CommandMap map = vx::CommandMapOf<NotifyDialog>(vx::Dialog::ThisCommandMap())
                                          .OnControl(vx::EN_CHANGE, 1001, &NotifyDialog::OnEditChange)
                                          .OnControl(vx::EN_KILLFOCUS, 1001, &NotifyDialog::OnEditKillFocus)
                                          .Done();
    return &map;
}

TEST(DataExchange, NotificationsDuringUpdateDataAreIgnored)
{
    NotifyDialog d;
    ModalDriverSeam().Expect(131, [&](QDialog& dlg) {
        EXPECT_EQ(d.changes, 0) << "the load in OnInitDialog notifies nobody";
        vx::test::Type(dlg, 1001, "typed");
        // Typing the whole text counts as one change, not one for each letter.
        EXPECT_EQ(d.changes, 1);
        // Differs from the "typed" now in the edit, so UpdateData really changes the control's
        // text and would raise the notification if it were not held back.
        d.m_value = "again";
        d.UpdateData(false);
        EXPECT_EQ(d.changes, 1);
        // Committing the focused edit tells the dialog it lost the focus.
        d.GetDlgItem(1001)->setFocus();
        // Compared with the count just before, because the steps above may already have moved the
        // focus.
        const int before = d.killFocus;
        d.CommitFocus();
        EXPECT_EQ(d.killFocus, before + 1);
        vx::test::Key(dlg, Qt::Key_Escape);
        EXPECT_TRUE(d.IsEnded());
    });
    d.DoModal();
}

TEST(ModalDriver, AnUnscriptedModalFailsTheTestAndEndsWithCancel)
{
    ValuesDialog d;
    int result = 0;
    // The expected failure is caught by the macro, which passes only if the statement raises one
    // non-fatal failure containing this text. Unlike its counterpart for fatal failures, it lets
    // the statement use local variables such as result and d.
    EXPECT_NONFATAL_FAILURE(result = d.DoModal(), "unscripted modal dialog");
    EXPECT_EQ(result, vx::IDCANCEL);
    ASSERT_EQ(ModalDriverSeam().Runs().size(), 1);
    EXPECT_FALSE(ModalDriverSeam().Runs()[0].scripted);
    // Prompts follow the same rule as dialogs: without a queued answer the call is reported as a
    // failure.
    EXPECT_NONFATAL_FAILURE(vx::MessageBox("Really?", vx::MB_YESNO), "unscripted prompt");
}

TEST(ModalDriver, AScriptThatDoesNotEndTheDialogFailsAndGetsCancel)
{
    ValuesDialog d;
    // The empty script matches the dialog but leaves it open, so the driver has to end it with
    // Cancel to let DoModal return.
    ModalDriverSeam().Expect(ValuesDialog::kTemplate, [](QDialog&) {});
    int result = 0;
    EXPECT_NONFATAL_FAILURE(result = d.DoModal(), "did not end the dialog");
    EXPECT_EQ(result, vx::IDCANCEL);
}

TEST(Dialog, EscapeAndTheCloseBoxRunOnCancel)
{
    // Both ways of leaving must give the same result: 0 sends the Escape key to the dialog, 1
    // closes its window.
    for (int way = 0; way < 2; ++way) {
        ValuesDialog d;
        ModalDriverSeam().Expect(ValuesDialog::kTemplate, [&](QDialog& dlg) {
            if (way == 0) {
                QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QCoreApplication::sendEvent(&dlg, &esc);
            } else {
                dlg.close();
            }
        });
        EXPECT_EQ(d.DoModal(), vx::IDCANCEL);
        // Shows that the dialog was ended by the key or the close itself and not by the driver's
        // fallback.
        EXPECT_TRUE(ModalDriverSeam().Runs().back().ended);
    }
}

} // namespace
