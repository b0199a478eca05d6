// The generated dialog and sheet, driven as the user would through the scripted seams: buttons,
// keys, refreshes, validation on focus loss, and Cancel.

#include "gdtest.h"

#include "vxdb/vxappservices.h"
#include "vxdb/vxjob.h"

#include <QPushButton>

namespace {

using namespace gdtest;
using namespace vxgd;

using DialogTest = GetdataTest;

// Stands in for the program's services and counts the requests to update the units combo, so that
// a test can tell one notification from none or several.
struct UnitsServices : VXDefaultAppServices {
    int combos = 0;
    void UpdateUnitsCombo() override { ++combos; }
};

int g_calls = 0;
// What the callback in CallbackAnswers returns. That callback has no captures and cannot see the
// test's locals, so the value reaches it through a global.
int g_answer = 0;
// Help ids in the order the help hook received them. The list outlives a single test, so ids
// logged by one test are still there in the next unless it clears them.
QList<int> g_helpIds;


// Runs the same two fields through one dialog per row and compares the result: 1 when the dialog
// was confirmed, -1 when it was cancelled. The variables are shared by the rows, so a value that
// one row confirms is what the next row starts with, and the order of the rows matters.
TEST_F(DialogTest, EveryButtonOfTheLoneDialog)
{
    struct Case {
        const char* what;
        std::function<void(CVXDialogHost&)> act;
        int result;
    };
    // Static because the init function has no captures. They are zeroed here since statics keep
    // their values when a test is repeated in one process.
    static int inits, buttons;
    inits = buttons = 0;
    uint32_t value = 5;
    int32_t distance = 25'400'000;
    GetdataItem items[] = {Item(&value, GD_ULONG, 6, "Count"), Item(&distance, GD_DISTANCE, 36, "Size")};
    items[0].initFunc = [](CVXJob*, GetdataItem* all, void* v) {
        ++inits;
        *static_cast<uint32_t*>(v) = 9;
        // Init writes the variable itself and asks for no refresh. The button reloads the field
        // all the same, which is why the Init row finds 9 in the text.
        return GD_NO_REFRESH;
    };
    GetdataHelpInit([](int id) { g_helpIds << id; });
    const Case cases[] = {
        {"OK", [](CVXDialogHost& h) { vx::test::Click(h, vx::IDOK); }, 1},
        {"Cancel", [](CVXDialogHost& h) { vx::test::Click(h, vx::IDCANCEL); }, -1},
        {"Escape", [](CVXDialogHost& h) { h.reject(); }, -1},
        {"Help stays",
         [](CVXDialogHost& h) {
             vx::test::Click(h, ID_HELP_BUTTON);
             EXPECT_FALSE(h.IsEnded());
             h.reject();
         },
         -1},
        {"Init reloads",
         [](CVXDialogHost& h) {
             vx::test::Click(h, ID_INIT);
             EXPECT_EQ(Field<QLineEdit>(*h.Page(), 0)->text(), "9");
             h.accept();
         },
         1},
        {"Units",
         [](CVXDialogHost& h) {
             // The steps for the nested dialog are queued before the click, because the click runs
             // that dialog modally and comes back only once it has closed.
             ModalDriverSeam().Expect(CVXUnitsDialog::IDD, [](QDialog& d) {
                 vx::test::Click(d, 10011);
                 vx::test::Click(d, vx::IDOK);
             });
             vx::test::Click(h, ID_UNITS);
             // 25,400,000 nanometres are 25.4 mm. The item itself is set up for inches, so this
             // text shows that the choice made in the Units dialog reached the field.
             EXPECT_EQ(Field<QLineEdit>(*h.Page(), 1)->text(), "25.4000");
             h.reject();
         },
         -1},
        {"Print asks where",
         [](CVXDialogHost& h) {
             ModalDriverSeam().Expect(CVXPrintDestDlg::IDD, [](QDialog& d) { vx::test::Click(d, vx::IDCANCEL); });
             vx::test::Click(h, ID_PRINT);
             h.reject();
         },
         -1},
    };
    for (const Case& c : cases) {
        ExpectDialog([&](CVXDialogHost& host, CVXDialog&) { c.act(host); });
        // The 31 is the help id of the dialog. The Help row is the only one to ask for it, so the
        // log holds it once after all rows.
        EXPECT_EQ(GetdataDoModal(nullptr, 31, items, 2, 0, "Buttons"), c.result) << c.what;
    }
    EXPECT_EQ(g_helpIds, QList<int>{31});
    // One row clicks Init and confirms. The rows after it cancel, and that takes them back to the
    // confirmed 9, not to the 5 from the start.
    EXPECT_EQ(inits, 1);
    EXPECT_EQ(value, 9u) << "Init's value was confirmed";

    // The caller's button.
    ExpectDialog([&](CVXDialogHost& host, CVXDialog& page) {
        EXPECT_FALSE(page.GetDlgItem(ID_PRINT));
        EXPECT_EQ(page.GetDlgItemText(ID_CALLER_BUTTON), "Reset");
        vx::test::Click(host, ID_CALLER_BUTTON);
        EXPECT_EQ(Field<QLineEdit>(page, 0)->text(), "77") << "reloaded after the button";
        host.accept();
    });
    // The data pointer is the variable behind the first field. The 77 that the callback writes
    // there is therefore what the field shows after its reload and what OK keeps.
    EXPECT_EQ(GetdataDoModalWithCallback(
                  nullptr, 0, items, 2, 0, [](void* data) { *static_cast<uint32_t*>(data) = 77; }, &value, "Reset",
                  "With %s", "button"),
              1);
    EXPECT_EQ(value, 77u);
}

TEST_F(DialogTest, KeysHelpPrintUnitsAndTheAuxiliaryFunction)
{
    static int auxCalls;
    auxCalls = 0;
    uint32_t value = 1;
    int32_t distance = 0;
    // The first label is empty: no Print button, yet F11 prints.
    GetdataItem plain[] = {Item(&value, GD_ULONG, 6, "")};
    GetdataItem withDistance[] = {Item(&value, GD_ULONG, 6, "V"), Item(&distance, GD_DISTANCE, 136, "D")};
    plain[0].auxFunc = [](CVXJob*, GetdataItem*, void* v, const QString& label) {
        ++auxCalls;
        *static_cast<uint32_t*>(v) = 4;
        return 0;
    };

    GetdataHelpInit([](int id) { g_helpIds << id; });
    // Ids left by an earlier test would otherwise spoil the exact comparison below.
    g_helpIds.clear();
    ExpectDialog([](CVXDialogHost& host, CVXDialog& page) {
        EXPECT_FALSE(page.GetDlgItem(ID_PRINT));
        QWidget* field = FieldWidget(page, 0);
        Focus(field);
        Press(field, Qt::Key_F1);
        // Queued ahead of F11, which opens the print destination from inside the key press.
        // Cancelling it leaves the host open for the keys that follow.
        ModalDriverSeam().Expect(CVXPrintDestDlg::IDD, [](QDialog& d) { vx::test::Click(d, vx::IDCANCEL); });
        Press(field, Qt::Key_F11);
        // Ctrl+U without distance fields: no Units dialog.
        Press(field, Qt::Key_U, Qt::ControlModifier);
        // F12 runs the auxiliary function of the focused field, which writes 4 straight into the
        // variable.
        Press(field, Qt::Key_F12);
        EXPECT_EQ(Field<QLineEdit>(page, 0)->text(), "4") << "every field is reloaded after it";
        host.reject();
    });
    GetdataDoModal(nullptr, 12, plain, 1, 0, "Keys");
    EXPECT_EQ(g_helpIds, QList<int>{12});
    EXPECT_EQ(auxCalls, 1);
    EXPECT_EQ(ModalDriverSeam().Runs().size(), 2) << "the dialog and the print destination, no Units";

    // With a distance in the list the same Ctrl+U does open Units, even though the focus is on the
    // plain number.
    ExpectDialog([](CVXDialogHost& host, CVXDialog& page) {
        ModalDriverSeam().Expect(CVXUnitsDialog::IDD, [](QDialog& d) { vx::test::Click(d, vx::IDCANCEL); });
        Focus(FieldWidget(page, 0));
        Press(FieldWidget(page, 0), Qt::Key_U, Qt::ControlModifier);
        host.reject();
    });
    GetdataDoModal(nullptr, 12, withDistance, 2, 0, "Keys");
}

// Follows one change of units to everything it has to reach: the texts and tags of the fields, the
// setting of the job and the combo of the program. The stored integers must come through
// unchanged.
TEST_F(DialogTest, UnitsChangeTheFieldsTheJobAndTheCombo)
{
    UnitsServices services;
    CVXJob job(nullptr, &services);
    // Both items are set up for millimetres, so inches here show whether the job's setting wins
    // over the item's.
    job.SetDisplayUnits(kUnitsInch);
    int32_t distance = 25'400'000;
    // Areas are stored in square micrometres. This is 1 square millimetre, and divided by the
    // 645.16 square millimetres of a square inch it gives the 0.00155 expected below.
    int32_t area = 1'000'000;
    GetdataItem items[] = {Item(&distance, GD_DISTANCE, 136, "Length"), Item(&area, GD_AREA, 136, "Area")};
    ExpectDialog([&](CVXDialogHost& host, CVXDialog& page) {
        EXPECT_EQ(Field<QLineEdit>(page, 1)->text(), "0.00155") << "the job's units, not the item's";
        EXPECT_EQ(Field<CVXDistanceCtrl>(page, 1)->Tag()->text(), "inches");
        // An edit not yet confirmed is dropped: the field shows its variable in the new units.
        TypeInto(FieldWidget(page, 0), "3");
        ModalDriverSeam().Expect(CVXUnitsDialog::IDD, [](QDialog& d) {
            // Checked before the other choice is clicked: the Units dialog has to open on the
            // units in force.
            EXPECT_TRUE(static_cast<QAbstractButton*>(vx::FindControl(&d, 10010))->isChecked());
            vx::test::Click(d, 10011);
            vx::test::Click(d, vx::IDOK);
        });
        vx::test::Click(host, ID_UNITS);
        // Had the typed 3 been taken as inches, the field would now read 76.2000.
        EXPECT_EQ(Field<QLineEdit>(page, 0)->text(), "25.4000");
        EXPECT_EQ(Field<QLineEdit>(page, 1)->text(), "1.0000");
        EXPECT_EQ(Field<CVXDistanceCtrl>(page, 1)->Tag()->text(), "mm");
        host.accept();
    });
    EXPECT_EQ(GetdataDoModal(&job, 0, items, 2, 0, "Units"), 1);
    EXPECT_EQ(job.GetDisplayUnits(), kUnitsMillimetre);
    EXPECT_EQ(services.combos, 1);
    EXPECT_EQ(distance, 25'400'000) << "untouched: exactly as it was";
}

TEST_F(DialogTest, CallbackAnswers)
{
    uint32_t a = 1, b = 2;
    GetdataItem items[] = {Item(&a, GD_ULONG, 6, "First"), Item(&b, GD_ULONG, 6, "Second")};
    // 1 reloads this field, -1 every field; 2 is an internal-error message and the dialog stays.
    // The call made while the dialog is built changes nothing here.
    static bool armed;
    armed = false;
    items[0].callback = [](CVXJob*, GetdataItem* all, void* v) {
        // The test arms the callback once the dialog exists. Until then it returns 0 and leaves
        // both variables alone, so the fields start with 1 and 2.
        if (!armed)
            return 0;
        *static_cast<uint32_t*>(all[1].value) = 20;
        *static_cast<uint32_t*>(v) += 100;
        return g_answer;
    };
    struct Case {
        int answer;
        QString first, second;
    };
    // Leaving the first field stores 7, and the callback then makes it 107 and sets the second
    // variable to 20. Answer 1 shows the 107 but leaves the second text at 2, and -1 shows both
    // new values. With 0 the texts stay at 7 and 2 although the variables have moved on.
    for (const Case& c : {Case{1, "107", "2"}, Case{-1, "107", "20"}, Case{0, "7", "2"}}) {
        a = 1;
        b = 2;
        g_answer = c.answer;
        armed = false;
        ExpectDialog([&](CVXDialogHost& host, CVXDialog& page) {
            armed = true;
            TypeInto(FieldWidget(page, 0), "7");
            // This move is what checks the first field and runs its callback.
            Focus(FieldWidget(page, 1));
            EXPECT_EQ(Field<QLineEdit>(page, 0)->text(), c.first) << c.answer;
            EXPECT_EQ(Field<QLineEdit>(page, 1)->text(), c.second) << c.answer;
            host.reject();
        });
        GetdataDoModal(nullptr, 0, items, 2, 0, "Answers");
    }
    g_answer = 2;
    armed = false;
    // The error message appears while the focus is moving, so its answer has to be waiting before
    // that.
    Prompter().Answer(vx::IDOK);
    ExpectDialog([&](CVXDialogHost& host, CVXDialog& page) {
        armed = true;
        TypeInto(FieldWidget(page, 0), "7");
        Focus(FieldWidget(page, 1));
        EXPECT_FALSE(host.IsEnded());
        host.reject();
    });
    GetdataDoModal(nullptr, 0, items, 2, 0, "Answers");
    // The message names the field by the caller's label, without the mnemonic mark that a label on
    // the page can carry.
    EXPECT_EQ(PromptTexts(),
              QStringList{"Internal Error: GETDATA Callback function for \"First\" returned an invalid value."});
}

TEST_F(DialogTest, ARefreshAskedForDuringTheFocusLossCheckComesOnceAfterIt)
{
    // Counts the calls of the header function, which serves as the sign that a refresh took place.
    static int headers;
    headers = 0;
    uint32_t v[3] = {1, 2, 3};
    GetdataItem items[] = {Item(&v[0], GD_ULONG, 6, "A"), Item(&v[1], GD_ULONG, 6, "B"), Item(&v[2], GD_ULONG, 6, "C")};
    for (GetdataItem& i : items)
        i.callback = [](CVXJob*, GetdataItem*, void*) { return GD_REFRESH_ALL; };
    ExpectDialog([&](CVXDialogHost& host, CVXDialog& page) {
        // What one refresh asks of the header function.
        headers = 0;
        // Measured instead of assumed, since one refresh may call the header function more than
        // once, for instance for each header line.
        page.Run()->RefreshAll();
        const int perRefresh = headers;
        // Zeroed again, so that what follows counts the calls caused by the focus change and
        // nothing from building the dialog or from the measurement.
        headers = 0;
        TypeInto(FieldWidget(page, 0), "5");
        Focus(FieldWidget(page, 1));
        EXPECT_EQ(headers, perRefresh) << "three callbacks asked, one refresh followed";
        host.accept();
    });
    GetdataDoModalWithHeaderLines(nullptr, 0, items, 3, 0, 1,
                                  [](CVXJob*, GetdataItem*, int, QString* line, int) {
                                      ++headers;
                                      *line = "Header";
                                      return 0;
                                  },
                                  "Once");
    EXPECT_EQ(v[0], 5u);
}

// A disabled widget cannot keep the keyboard focus. When a callback disables the very field the
// user is in, the focus has to land on the next usable field, or the keyboard would act on
// nothing.
TEST_F(DialogTest, ACallbackThatDisablesTheFocusedFieldMovesTheFocusOn)
{
    const QString choices[] = {"Red", "Green", "Blue", "Black"};
    uint32_t a = 1, c = 3;
    int16_t colour = 0;
    GetdataItem items[] = {Item(&a, GD_ULONG, 6, "A"), Item(&colour, GD_SHORT_TOGGLE, 4, "Colour"),
                           Item(&c, GD_ULONG, 6, "C")};
    items[1].choices = choices;
    // Choosing a colour makes the choice final: the field turns read-only (not the call made
    // while the dialog is built).
    static bool armed;
    armed = false;
    items[1].callback = [](CVXJob*, GetdataItem* all, void*) {
        // Only the kind is changed here. The widget and its label follow through the full refresh
        // that is returned next.
        if (armed)
            all[1].kind |= GD_READONLY;
        return GD_REFRESH_ALL;
    };
    ExpectDialog([&](CVXDialogHost& host, CVXDialog& page) {
        armed = true;
        auto* combo = Field<QComboBox>(page, 1);
        Focus(combo);
        combo->setCurrentIndex(2);
        // Qt sends activated for a choice made by the user but not for setCurrentIndex, so the
        // test has to emit it itself to get the choice stored and the callback run.
        emit combo->activated(2);
        EXPECT_EQ(colour, 2) << "taken at once";
        EXPECT_FALSE(combo->isEnabled());
        EXPECT_FALSE(page.GetDlgItem(page.Run()->SetupItems()[1].labelId)->isEnabled()) << "the label follows";
        EXPECT_EQ(host.focusWidget(), FieldWidget(page, 2)) << vx::ControlId(host.focusWidget());
        host.accept();
    });
    GetdataDoModal(nullptr, 0, items, 3, 1, "Disable");
}

// The 300 does not fit a byte, and moving to another field would bring up a message. Cancel has to
// stay within reach while a field holds something invalid.
TEST_F(DialogTest, LeavingAFieldTowardsCancelDoesNotCheckIt)
{
    uint8_t value = 7;
    GetdataItem item = Item(&value, GD_UCHAR, 3, "Byte");
    ExpectDialog([&](CVXDialogHost& host, CVXDialog& page) {
        TypeInto(FieldWidget(page, 0), "300");
        // The focus moves first and the click comes later, so a check made on focus loss would
        // already show in the log between the two.
        page.GetDlgItem(vx::IDCANCEL)->setFocus(Qt::MouseFocusReason);
        EXPECT_TRUE(Prompter().Log().isEmpty()) << "no message on the way to Cancel";
        vx::test::Click(host, vx::IDCANCEL);
    });
    EXPECT_EQ(GetdataDoModal(nullptr, 0, &item, 1, 0, "Cancel"), -1);
    EXPECT_EQ(value, 7);
    // Looked at once more after closing, because Cancel itself must not check the field either.
    EXPECT_TRUE(Prompter().Log().isEmpty());
}

TEST_F(DialogTest, AFocusChangeToAnotherWindowChecksNothing)
{
    uint8_t value = 7;
    GetdataItem items[] = {Item(&value, GD_UCHAR, 3, "Byte"), Item(&value, GD_UCHAR, 3, "Again")};
    ExpectDialog([&](CVXDialogHost& host, CVXDialog& page) {
        TypeInto(FieldWidget(page, 0), "300");
        // Stands for the user switching to another window. Sending the event by hand does not move
        // the real focus, so the later move to the second field is still a true focus loss.
        QFocusEvent away(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
        QApplication::sendEvent(FieldWidget(page, 0), &away);
        EXPECT_TRUE(Prompter().Log().isEmpty());
        // Inside the dialog it is checked.
        Prompter().Answer(vx::IDOK);
        Focus(FieldWidget(page, 1));
        EXPECT_EQ(PromptTexts(), QStringList{"Please enter an integer between 0 and 255."});
        EXPECT_EQ(host.focusWidget(), FieldWidget(page, 0)) << "the focus stays";
        host.reject();
    });
    GetdataDoModal(nullptr, 0, items, 2, 0, "Away");
}

TEST_F(DialogTest, AFailureOnPageThreeActivatesItOnOK)
{
    uint32_t a = 1, b = 2;
    // Beyond the coordinate limit: this page cannot be confirmed as it stands.
    int32_t far = 2'147'483'647;
    // The value is 2147.483647 mm, a little above the 2147.473647 mm that a distance field
    // accepts, so it fails without having been edited.
    GetdataItem items[] = {Item(&a, GD_ULONG, 6, "A"), Item(&b, GD_ULONG, 6, "B"), Item(&far, GD_DISTANCE, 136, "Far")};
    const char* pages[] = {"One", "Two", "Three"};
    for (int i = 0; i < 3; ++i)
        items[i].page = pages[i];
    Prompter().Answer(vx::IDOK);
    ExpectSheet([&](CVXPropertySheet& sheet) {
        EXPECT_EQ(sheet.GetActiveIndex(), 0);
        // Pressed while page one is in front. OK has to check the other pages too, and on the
        // first failure keep the sheet open and turn to the page concerned.
        sheet.PressButton(vx::PSBTN_OK);
        EXPECT_FALSE(sheet.IsEnded());
        EXPECT_EQ(sheet.GetActiveIndex(), 2);
        // Field numbers run through the whole item list and do not restart on each page, so the
        // single field of page three is number 2.
        EXPECT_EQ(sheet.focusWidget(), FieldWidget(*sheet.Page(2), 2));
        sheet.PressButton(vx::PSBTN_CANCEL);
    });
    EXPECT_EQ(GetdataDoModal(nullptr, 0, items, 3, 0, "Pages"), -1);
    ASSERT_EQ(Prompter().Log().size(), 1);
    EXPECT_TRUE(Prompter().Log()[0].text.startsWith("Value too large for internal storage."));
}

TEST_F(DialogTest, CancelRestoresWhatACallbackChangedOnAPageNeverOpened)
{
    uint32_t a = 1;
    QString far = "before";
    GetdataItem items[] = {Item(&a, GD_ULONG, 6, "A"), Item(&far, GD_TEXT, 20, "Far")};
    items[0].page = "One";
    items[1].page = "Two";
    items[0].callback = [](CVXJob*, GetdataItem* all, void*) {
        *static_cast<QString*>(all[1].value) = "changed";
        return GD_NO_REFRESH;
    };
    ExpectSheet([&](CVXPropertySheet& sheet) {
        TypeInto(FieldWidget(*sheet.Page(0), 0), "5");
        // Stores the typed 5 and runs the callback without a change of page, so that page two is
        // still not created when Cancel comes.
        sheet.Page(0)->SaveAndValidate();
        EXPECT_EQ(far, "changed");
        EXPECT_EQ(a, 5u);
        EXPECT_FALSE(sheet.Page(1)->IsCreated());
        sheet.PressButton(vx::PSBTN_CANCEL);
    });
    EXPECT_EQ(GetdataDoModal(nullptr, 0, items, 2, 0, "Never"), -1);
    // Page two never had a widget that could hold the old text. The value restored here has to
    // come from a copy kept apart from the pages.
    EXPECT_EQ(far, "before");
    EXPECT_EQ(a, 1u);
}

TEST_F(DialogTest, TheSheetsButtonsAndItsInitActOnTheActivePage)
{
    static int inits;
    inits = 0;
    uint32_t a = 1, b = 2;
    GetdataItem items[] = {Item(&a, GD_ULONG, 6, "A"), Item(&b, GD_ULONG, 6, "B")};
    items[0].page = "One";
    items[1].page = "Two";
    for (GetdataItem& i : items)
        i.initFunc = [](CVXJob*, GetdataItem*, void* v) {
            ++inits;
            *static_cast<uint32_t*>(v) = 50;
            return GD_NO_REFRESH;
        };
    ExpectSheet([&](CVXPropertySheet& sheet) {
        EXPECT_FALSE(sheet.Button(vx::ID_APPLY_NOW));
        EXPECT_EQ(sheet.Button(vx::IDOK)->text(), "&OK");
        EXPECT_EQ(sheet.Button(vx::IDCANCEL)->text(), "&Cancel");
        EXPECT_EQ(sheet.Button(vx::IDHELP)->text(), "&Help");
        EXPECT_EQ(sheet.Button(ID_PRINT)->text(), "&Print...");
        EXPECT_TRUE(sheet.Button(ID_INIT));
        // None of the items is a distance or an area, so there is nothing for a Units button to
        // change.
        EXPECT_FALSE(sheet.Button(ID_UNITS));
        sheet.SetActivePage(1);
        EXPECT_TRUE(FieldWidget(*sheet.Page(1), 1)->isVisible()) << "a page made after the sheet showed shows its fields";
        // Init acts on the page in front: the second variable becomes 50, the first keeps its 1,
        // and the count ends at 1 although both items have an init function.
        sheet.Button(ID_INIT)->click();
        EXPECT_EQ(Field<QLineEdit>(*sheet.Page(1), 1)->text(), "50");
        EXPECT_EQ(Field<QLineEdit>(*sheet.Page(0), 0)->text(), "1");
        sheet.PressButton(vx::PSBTN_OK);
    });
    EXPECT_EQ(GetdataDoModal(nullptr, 0, items, 2, 0, "Sheet"), 1);
    EXPECT_EQ(inits, 1);
    EXPECT_EQ(a, 1u);
    EXPECT_EQ(b, 50u);

    // A caller's button takes Print away.
    ExpectSheet([](CVXPropertySheet& sheet) {
        EXPECT_FALSE(sheet.Button(ID_PRINT));
        EXPECT_EQ(sheet.Button(ID_CALLER_BUTTON)->text(), "Mine");
        sheet.PressButton(vx::PSBTN_CANCEL);
    });
    GetdataDoModalWithCallback(nullptr, 0, items, 2, 0, [](void*) {}, nullptr, "Mine", "Sheet");
}

TEST_F(DialogTest, HeaderLinesShowCurrentValues)
{
    uint32_t count = 3;
    GetdataItem item = Item(&count, GD_ULONG, 6, "Count");
    item.callback = [](CVXJob*, GetdataItem*, void*) { return GD_REFRESH_ALL; };
    ExpectDialog([&](CVXDialogHost& host, CVXDialog& page) {
        auto* header = qobject_cast<QLabel*>(page.GetDlgItem(ID_HEADER));
        ASSERT_TRUE(header);
        // Two header lines were asked for, and each of them ends in a line break, the last one
        // included.
        EXPECT_EQ(header->text(), "Objects: 3\nUnits 0\n");
        const int below = header->y() + header->height();
        // The label may reach up to 20 pixels past the top of the first field and still pass.
        EXPECT_LE(below, FieldWidget(page, 0)->y() + 20) << "the block sits above the fields";
        TypeInto(FieldWidget(page, 0), "4");
        // The target has to be OK. Moving towards Cancel would skip the check, and the callback
        // that asks for the refresh of the header would not run.
        Focus(page.GetDlgItem(vx::IDOK));
        EXPECT_EQ(header->text(), "Objects: 4\nUnits 0\n");
        host.accept();
    });
    // Called for one line at a time, counted from 0. The last argument is the number of the
    // display units, which is 0 in this run without a job.
    GetdataDoModalWithHeaderLines(nullptr, 0, &item, 1, 0, 2,
                                  [](CVXJob*, GetdataItem* all, int line, QString* text, int units) {
                                      *text = line == 0 ? QString("Objects: %1").arg(*static_cast<uint32_t*>(all[0].value))
                                                        : QString("Units %1").arg(units);
                                      return 0;
                                  },
                                  "Header");
}

TEST_F(DialogTest, WhatsThisOnTheRightClickMenuAsksForHelp)
{
    GetdataHelpInit([](int id) { g_helpIds << id; });
    g_helpIds.clear();
    uint32_t v = 1;
    GetdataItem item = Item(&v, GD_ULONG, 6, "V");
    // The menu is tracked while the event below is being handled, so the choice is queued
    // beforehand. This id stands for the user picking the entry.
    ScriptedUiSeam().AnswerPopup(39427);
    ExpectDialog([&](CVXDialogHost& host, CVXDialog& page) {
        QWidget* field = FieldWidget(page, 0);
        // The event goes to the page and not to the field. It carries the centre of the field
        // twice, in page coordinates and on the screen, and the two have to name the same spot.
        QContextMenuEvent menu(QContextMenuEvent::Mouse, field->geometry().center(), page.mapToGlobal(field->geometry().center()));
        QApplication::sendEvent(&page, &menu);
        host.reject();
    });
    GetdataDoModal(nullptr, 44, &item, 1, 0, "What");
    // When no popup was recorded, value(0) gives an empty list, so the comparison fails cleanly
    // instead of reading past the end.
    EXPECT_EQ(ScriptedUiSeam().Popups().value(0), QStringList{"What's This?"});
    EXPECT_EQ(g_helpIds, QList<int>{44});
}

} // namespace
