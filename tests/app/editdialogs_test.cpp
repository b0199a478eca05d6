// The editing commands' dialogs, driven headless: values typed into the fields reach the edit,
// Cancel changes nothing, a refused value is named and the dialog stays (or comes back) with it.

#include "appdocshell.h"
#include "appeditdialogs.h"
#include "gddialog.h"

#include "document/doccommands.h"
#include "document/lumoradoc.h"
#include "vx/controlid.h"
#include "vx/test/testsupport.h"
#include "vxdb/vxjob.h"
#include "vxdb/vxsynth.h"
#include "vxje/vxjobeditor.h"

#include <QApplication>
#include <QLineEdit>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>

namespace {

using vx::test::ModalDriverSeam;
using vx::test::Prompter;

// One millimetre in job coordinates. A signed 32-bit coordinate therefore ends near 2147 mm, so
// the 5000 typed in the point case below cannot be held.
constexpr int32_t kMm = 1'000'000;

// The next generated dialog (a lone page in its window) runs script.
void ExpectGenerated(std::function<void(QDialog&)> script)
{
    // The script is only stored here and runs later, when the command under test opens its dialog.
    // It is moved into the lambda for that reason, and whatever it captures by reference must live
    // until then.
    ModalDriverSeam().Expect<vxgd::CVXDialogHost>([script = std::move(script)](vxgd::CVXDialogHost& d) { script(d); });
}

// The indexes in the case tables count in the order findChildren returns the edits, so adding or
// reordering edits in a dialog shifts them.
QList<QLineEdit*> Edits(QDialog& d) { return d.findChildren<QLineEdit*>(); }

// Types each text into the edit of its index as the user would: focus, text, edit notice.
void Type(QDialog& d, const std::vector<std::pair<int, QString>>& texts)
{
    const QList<QLineEdit*> edits = Edits(d);
    for (const auto& [index, text] : texts) {
        // A failed ASSERT leaves only this function. The calling script goes on to its button
        // click, so the modal dialog still gets closed.
        ASSERT_LT(index, edits.size());
        QLineEdit* edit = edits[index];
        // Qt gives keyboard focus only within the active window, and a headless run has no window
        // manager to activate the dialog.
        QApplication::setActiveWindow(&d);
        edit->setFocus(Qt::TabFocusReason);
        edit->setText(text);
        // setText does not emit textEdited, which Qt reserves for changes by the user, so it is
        // sent by hand for code that listens to it.
        emit edit->textEdited(text);
    }
}

void ClickRadio(QDialog& d, const QString& text)
{
    // text() returns a copy, so taking out the mnemonic marks leaves the button's own label alone.
    for (QRadioButton* radio : d.findChildren<QRadioButton*>())
        if (radio->text().remove(u'&') == text) {
            radio->click();
            return;
        }
    // Non-fatal: the script carries on to its OK click, so a renamed button fails the test without
    // leaving the dialog open.
    ADD_FAILURE() << "no radio button " << text.toStdString();
}

using Script = std::function<void(QDialog&)>;

// Returns a script that owns its texts, since the caller's list is gone by the time the dialog
// opens.
Script TypeAndOk(std::vector<std::pair<int, QString>> texts)
{
    return [texts = std::move(texts)](QDialog& d) {
        Type(d, texts);
        vx::test::Click(d, vx::IDOK);
    };
}

Script Cancel()
{
    return [](QDialog& d) { vx::test::Click(d, vx::IDCANCEL); };
}

// Puts the program's dialogs behind CVXJobEditor for the length of a test and gives it a marked
// job to edit. The hook is shared by all editors, so the earlier one is put back before m_dialogs
// is destroyed.
class EditDialogsTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_previous = CVXJobEditor::SetDialogs(&m_dialogs);
        NewJob();
    }
    // A small board in millimetres with everything marked.
    void NewJob()
    {
        m_job = VXMakeSyntheticJob(VXSynthRecipe::Small());
        // Typed values are read in these units, which is why a typed 1 is expected to move the
        // marks by kMm.
        m_job->SetDisplayUnits(1);
        CVXJobEditor(m_job.get()).SetMarked(1, nullptr, 0, nullptr);
        // With nothing marked, the extents and counts compared later would say nothing about the
        // edits.
        ASSERT_GT(m_job->GetMarkedPointCount(), 0);
    }
    void TearDown() override
    {
        CVXJobEditor::SetDialogs(m_previous);
        // A command that returns without opening its dialog would leave its script queued, which
        // this catches.
        EXPECT_TRUE(ModalDriverSeam().AllScriptsUsed()) << "a scripted dialog never ran";
    }
    CVXRect Marked()
    {
        CVXRect r;
        CVXJobEditor(m_job.get()).GetFilteredExtents(&r, 16);
        return r;
    }

    CLumoraEditDialogs m_dialogs;
    IVXEditDialogs* m_previous = nullptr;
    // Replaced by NewJob for each dialog case, so pointers and editors on the old job must not be
    // kept across that call.
    std::unique_ptr<CVXJob> m_job;
};

// One command and its dialog. The same run is called twice on one job, first against a Cancel
// script and then against ok, and has to return 0 and then 1.
struct DialogCase {
    const char* name;
    Script ok;
    std::function<int(CVXJobEditor&)> run;
    // What OK did, and whether it is an edit (one undo record) rather than a mark or a jump.
    std::function<bool(CVXJob&)> done;
    // True expects the undo count to rise by exactly one, false expects it to stay.
    bool edit;
};

// Each dialog: Cancel changes nothing; OK with typed values makes its change.
TEST_F(EditDialogsTest, EachDialogsValuesReachTheEditAndCancelChangesNothing)
{
    // Measured on the job from SetUp, yet compared with the job each case makes anew. This holds
    // because NewJob uses the same recipe and marks every time.
    const CVXRect marked = Marked();
    const CVXPoint centre = marked.CenterPoint();
    // Start of both jump cases. Angle 90 and distance 3 must lead from (5, 5) to (5, 8) mm, while
    // the coordinate jump must end at the user origin plus (7, 8) mm, whatever the start.
    const CVXPoint jumpFrom{5 * kMm, 5 * kMm};
    // clang-format off
    const DialogCase cases[] = {
        {"offset", TypeAndOk({{0, "1"}, {1, "2"}}), [](CVXJobEditor& e) { return e.perform_offset(32846, 1); },
         [&](CVXJob&) { return Marked() == CVXRect{marked.left + kMm, marked.top + 2 * kMm, marked.right + kMm, marked.bottom + 2 * kMm}; }, true},
        {"rotation", TypeAndOk({{0, "90"}}), [](CVXJobEditor& e) { return e.perform_rotation(); },
         [&](CVXJob&) { return Marked().Width() == marked.Height(); }, true},
        {"scale", TypeAndOk({{0, "2"}}), [](CVXJobEditor& e) { return e.rescale_marked(0); },
         [&](CVXJob&) { return Marked().Width() > marked.Width(); }, true},
        {"array", TypeAndOk({{0, "2"}, {1, "1"}, {3, "5"}}), [](CVXJobEditor& e) { return e.ArrayCopyAndInsert(0, nullptr, 0, 0, 0, 0); },
         [&](CVXJob& j) { return j.GetMarkedPointCount() > 0; }, true},
        {"bed", TypeAndOk({{0, "0"}, {1, "0"}, {2, "100"}, {3, "90"}}), [](CVXJobEditor& e) { return e.SetBedExtents(); },
         [](CVXJob& j) { return j.GetBedExtents() == CVXRect{0, 0, 100 * kMm, 90 * kMm}; }, true},
        {"paste point", TypeAndOk({{0, "10"}, {1, "20"}}),
         [](CVXJobEditor& e) { e.CopyMarkedToBuffer(nullptr); return e.InsertBufferTo(nullptr, 0, 0, 0, 0, nullptr); },
         [&](CVXJob&) { const CVXPoint p = Marked().CenterPoint(); return std::abs(p.x - 10 * kMm) <= 1 && std::abs(p.y - 20 * kMm) <= 1; }, true},
        {"mark filter", [](QDialog& d) { ClickRadio(d, "Unmark"); vx::test::Click(d, vx::IDOK); },
         [](CVXJobEditor& e) { return e.select_mark_unmark(); },
         [](CVXJob& j) { return j.GetMarkedPointCount() + j.GetMarkedLineCount() == 0; }, false},
        {"jump by angle and distance", TypeAndOk({{0, "90"}, {1, "3"}}),
         [&](CVXJobEditor& e) { e.GetJob()->SetJumpPoint(jumpFrom); e.GetJob()->SetAngleBasePoint(jumpFrom); return e.jump_cursor(3, 32894); },
         [&](CVXJob& j) { return j.GetJumpPoint() == CVXPoint{jumpFrom.x, jumpFrom.y + 3 * kMm}; }, false},
        {"jump to coordinates", TypeAndOk({{0, "7"}, {1, "8"}}),
         [&](CVXJobEditor& e) { e.GetJob()->SetJumpPoint(jumpFrom); return e.jump_cursor(0, 32895); },
         [&](CVXJob& j) { return j.GetJumpPoint() == CVXPoint{j.GetUserOrigin().x + 7 * kMm, j.GetUserOrigin().y + 8 * kMm}; }, false},
    };
    // clang-format on
    for (const DialogCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The case before has edited, unmarked or moved things, so each case starts on a fresh
        // job.
        NewJob();
        m_job->editRefPoint = centre;
        // Taken after NewJob, as the baseline for both runs: unchanged after Cancel, and after OK
        // raised by one for an edit.
        const int edits = m_job->GetUndoWord();
        const int64_t markedCount = m_job->GetMarkedPointCount();
        const CVXRect bed = m_job->GetBedExtents();

        ExpectGenerated(Cancel());
        {
            // The editor lives only in this block, so anything it does on destruction has happened
            // before the job is checked.
            CVXJobEditor editor(m_job.get());
            EXPECT_EQ(c.run(editor), 0);
        }
        EXPECT_EQ(m_job->GetUndoWord(), edits);
        EXPECT_EQ(Marked(), marked);
        EXPECT_EQ(m_job->GetMarkedPointCount(), markedCount);
        EXPECT_EQ(m_job->GetBedExtents(), bed);

        // The OK run uses the job that Cancel has just been shown to leave alone, so the values
        // taken above still serve as its starting point.
        ExpectGenerated(c.ok);
        {
            CVXJobEditor editor(m_job.get());
            EXPECT_EQ(c.run(editor), 1);
        }
        EXPECT_TRUE(c.done(*m_job));
        EXPECT_EQ(m_job->GetUndoWord(), edits + (c.edit ? 1 : 0));
        // Good values must go through without any message box, in either run.
        EXPECT_TRUE(Prompter().Log().isEmpty());
        // Checked per case as well as in TearDown, so that a dialog that never opened is reported
        // under its own case name.
        EXPECT_TRUE(ModalDriverSeam().AllScriptsUsed());
    }
}

// One value the dialogs must turn down. It is refused either by the field while the dialog is
// open, or after OK has closed the dialog, in which case a message follows and the dialog is shown
// again.
struct BadValue {
    const char* name;
    std::function<bool(IVXEditDialogs&)> ask;
    // The last entry is the refused one: its index and text are used to find the field and compare
    // what it shows.
    std::vector<std::pair<int, QString>> typed;
    QString message;    // its start; the field's label for the checks after OK
    bool staysOpen;     // the field refused it (the dialog never closed), else it came back
};

// A refused value: a message, the dialog open with the value for correction; Cancel then
// leaves the answer as it was.
TEST_F(EditDialogsTest, ARefusedValueIsNamedAndTheDialogStaysWithIt)
{
    // The answers are shared by all cases through the reference captures. That works because no
    // case may change them.
    double factor = 1;
    VXArrayAnswer array;
    CVXRect rect{0, 0, 10 * kMm, 10 * kMm};
    CVXPoint point{kMm, kMm};
    VXMarkFilter filter;
    // clang-format off
    const BadValue cases[] = {
        {"scale 0", [&](IVXEditDialogs& d) { return d.AskScale("Scale", 1, &factor); }, {{0, "0"}}, "Scale factor: enter a number greater than 0.", false},
        {"scale below 0", [&](IVXEditDialogs& d) { return d.AskScale("Scale", 1, &factor); }, {{0, "-2"}}, "Scale factor: enter a number greater than 0.", false},
        {"scale NaN", [&](IVXEditDialogs& d) { return d.AskScale("Scale", 1, &factor); }, {{0, "nan"}}, "", true},
        {"no rows", [&](IVXEditDialogs& d) { return d.AskArray("Array", 1, &array); }, {{0, "0"}}, "Rows: enter a whole number from 1 to 65535.", false},
        {"too many columns", [&](IVXEditDialogs& d) { return d.AskArray("Array", 1, &array); }, {{1, "70000"}}, "", true},
        {"bed without width", [&](IVXEditDialogs& d) { return d.AskRect("Bed", 1, &rect); }, {{2, "0"}}, "X max: must be greater than X min.", false},
        {"point beyond the coordinates", [&](IVXEditDialogs& d) { return d.AskPoint("Paste To", 1, &point); }, {{0, "5000"}}, "", true},
        {"tool codes", [&](IVXEditDialogs& d) { return d.AskMarkFilter("Filter", 1, &filter); }, {{1, "1-x"}}, "Tool codes: enter codes such as", false},
    };
    // clang-format on
    for (const BadValue& c : cases) {
        SCOPED_TRACE(c.name);
        // Runs and log entries are counted below, so those of the case before have to go first.
        ModalDriverSeam().Clear();
        Prompter().Clear();
        // Answers the one message box a refusal brings up.
        Prompter().Answer(vx::IDOK);
        QString shownAgain;
        // The script captures shownAgain and the case by reference, which is sound because it runs
        // inside c.ask further down in the same pass.
        ExpectGenerated([&](QDialog& d) {
            Type(d, c.typed);
            vx::test::Click(d, vx::IDOK);
            // When the field refuses the value, OK must not end the dialog. The text is read at
            // once and Cancel closes it, as no second dialog will come.
            if (c.staysOpen) {
                EXPECT_NE(d.result(), int(vx::IDOK)) << "the dialog closed";
                shownAgain = Edits(d)[c.typed.back().first]->text();
                vx::test::Click(d, vx::IDCANCEL);
            }
        });
        // Otherwise OK ends the first dialog and a second one opens within the same call, so its
        // script must be queued before c.ask starts.
        if (!c.staysOpen)
            ExpectGenerated([&](QDialog& d) {
                QLineEdit* field = Edits(d)[c.typed.back().first];
                // The dialog that comes back must put the focus on the field to correct.
                EXPECT_EQ(d.focusWidget(), field);
                shownAgain = field->text();
                vx::test::Click(d, vx::IDCANCEL);
            });
        const double factorBefore = factor;
        const VXArrayAnswer arrayBefore = array;
        const CVXRect rectBefore = rect;
        const CVXPoint pointBefore = point;
        EXPECT_FALSE(c.ask(m_dialogs));
        EXPECT_EQ(Prompter().Log().size(), 1);
        // An empty message means the wording is not checked, only that one message came. The
        // second test keeps the index below valid if there was none.
        if (!c.message.isEmpty() && !Prompter().Log().isEmpty()) {
            EXPECT_TRUE(Prompter().Log()[0].text.startsWith(c.message)) << Prompter().Log()[0].text.toStdString();
        }
        // The value typed is still there to correct (shown in the field's format).
        bool shownIsNumber = false, typedIsNumber = false;
        const double shown = shownAgain.trimmed().toDouble(&shownIsNumber);
        const double typed = c.typed.back().second.toDouble(&typedIsNumber);
        // Numbers are compared by value, so a 0 shown with decimals still matches. Typed "nan"
        // does parse as a number but never equals itself, so it is compared as text, as is "1-x".
        if (shownIsNumber && typedIsNumber && std::isfinite(typed))
            EXPECT_EQ(shown, typed);
        else
            EXPECT_EQ(shownAgain.trimmed(), c.typed.back().second);
        // One dialog when the field refused the value, two when it had to come back.
        EXPECT_EQ(ModalDriverSeam().Runs().size(), c.staysOpen ? 1 : 2);
        EXPECT_EQ(factor, factorBefore);
        EXPECT_EQ(array.rows, arrayBefore.rows);
        EXPECT_EQ(array.columns, arrayBefore.columns);
        EXPECT_EQ(rect, rectBefore);
        EXPECT_EQ(point, pointBefore);
        EXPECT_EQ(filter.toolCodes, QString());
    }
}

// Units (Ctrl+U) opens the Units dialog and the job takes the choice; Cancel keeps the units.
TEST(UnitsCommand, OpensTheUnitsDialog)
{
    CLumoraDocShell shell(nullptr);
    // The document reaches its dialogs through this process-wide shell, so it is set before the
    // command is sent.
    IVXDocumentShell* previous = VXSetDocumentShell(&shell);
    CLumoraDoc doc;
    // Starts from a value other than the expected 1, so the first check can only pass if the
    // choice reached the job.
    doc.GetJob().SetDisplayUnits(0);
    ModalDriverSeam().Expect(501, [](QDialog& d) {
        vx::test::Click(d, 10011); // millimetres
        vx::test::Click(d, vx::IDOK);
    });
    EXPECT_TRUE(doc.OnCmdMsg(doccmd::ID_UNITS, vx::CN_COMMAND));
    EXPECT_EQ(doc.GetJob().GetDisplayUnits(), 1);
    // Picks another unit before cancelling, so a dialog that wrote its choice back on Cancel would
    // be noticed.
    ModalDriverSeam().Expect(501, [](QDialog& d) {
        vx::test::Click(d, 10005); // mils
        vx::test::Click(d, vx::IDCANCEL);
    });
    EXPECT_TRUE(doc.OnCmdMsg(doccmd::ID_UNITS, vx::CN_COMMAND));
    EXPECT_EQ(doc.GetJob().GetDisplayUnits(), 1);
    // The shell is a local, so the process-wide pointer must be reset before the function returns.
    VXSetDocumentShell(previous);
    EXPECT_TRUE(ModalDriverSeam().AllScriptsUsed());
}

} // namespace
