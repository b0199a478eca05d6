/*
 * Checks how a length passes between a text field and a stored value. Free exchange functions load
 * and save a plain line edit in user units, range checks refuse what cannot be stored, and the
 * distance edit control keeps whole nanometres behind its text. A refused value shows a message
 * and marks its exchange as failed, so a fresh exchange is needed for each attempt. Message boxes
 * are answered from a script that must be filled before the call that shows them. The tool list
 * combo box and the guard against nested dialog exchanges are tested here as well.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>

#include <clocale>
#include <cmath>

#include "vx/dialog.h"
#include "vx/messagebox.h"
#include "vx/test/testsupport.h"
#include "vxdb/vxjob.h"
#include "vxdb/vxtool.h"
#include "vxdb/vxunits.h"
#include "vxui/vxdistance.h"
#include "vxui/vxdistedit.h"
#include "vxui/vxtoollistcombo.h"
#include "vxui/vxunitstext.h"

using vx::test::Prompter;

namespace {

// Loads value into an edit and saves it back; answers the text shown.
QString RoundTrip(double value, int u, double* back)
{
    QLineEdit edit;
    // False loads the value into the edit; true, below, saves the text back.
    vx::DataExchange load(nullptr, false);
    EXPECT_TRUE(DDX_VXUserDistance(load, &edit, value, u));
    // The result is first set to -12345, so a save that reports success without storing anything
    // fails the caller's comparison.
    vx::DataExchange save(nullptr, true);
    *back = -12345;
    EXPECT_TRUE(DDX_VXUserDistance(save, &edit, *back, u));
    EXPECT_FALSE(save.Failed());
    return edit.text();
}

} // namespace

TEST(Distance, TextReadsBackToTheSameDistanceInAnyLocale)
{
    struct Case {
        double v;
        int u;
        const char* text;
    };
    const Case cases[] = {
        {1.27, kUnitsMillimetre, "1.2700"}, {-0.1, kUnitsInch, "-0.10000"}, {12.5, kUnitsMil, "12.50"},
        {84.5462, kUnitsInch, "84.54620"}, {-0.00001, kUnitsMillimetre, "0.0000"}, {0.123456, kUnitsInch, "0.12346"},
    };
    const char* old = std::setlocale(LC_ALL, nullptr);
    // The text behind the pointer from setlocale may be overwritten by the next call, so it is
    // copied before the locale changes.
    const std::string saved = old ? old : "C";
    for (const char* locale : {"C", "de_DE.UTF-8", "fr_FR.UTF-8"}) {
        // Where a locale is not installed, setlocale changes nothing and the cases run again under
        // the one in force.
        std::setlocale(LC_ALL, locale);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.text);
            double back = 0;
            EXPECT_EQ(RoundTrip(c.v, c.u, &back), c.text);
            // Rounding may move a value by half of the last decimal. Inches have five decimals, so
            // 0.123456 shown as 0.12346 is off by 0.000004, within the allowed 0.000005; the extra
            // 1e-12 absorbs floating-point error.
            const double step = std::pow(10.0, -VXUserDistanceDecimals(c.u));
            EXPECT_NEAR(back, c.v, step / 2 + 1e-12);
            // The text of the value read back is the same text.
            double again = 0;
            EXPECT_EQ(RoundTrip(back, c.u, &again), c.text);
            // Exact equality is right here: after the first rounding, further trips must not
            // drift.
            EXPECT_EQ(again, back);
        }
    }
    std::setlocale(LC_ALL, saved.c_str());
}

TEST(Distance, UnreadableTextFailsTheExchangeAndKeepsTheValue)
{
    QLineEdit edit;
    edit.setText("2,5");
    Prompter().Clear();
    // The answer is queued before the exchange because the message box opens inside it.
    Prompter().Answer(vx::IDOK);
    vx::DataExchange dx(nullptr, true);
    double value = 7;
    EXPECT_FALSE(DDX_VXUserDistance(dx, &edit, value, kUnitsMillimetre));
    EXPECT_TRUE(dx.Failed());
    EXPECT_EQ(value, 7);
    ASSERT_EQ(Prompter().Log().size(), 1);
    EXPECT_EQ(Prompter().Log()[0].text, "Please enter a number.");
    // Later steps of a failed exchange do nothing.
    EXPECT_FALSE(DDV_VXUserDistance(dx, 1, nullptr, kUnitsMillimetre));
    // 1 mm is well within range, so the refusal comes from the exchange having failed already, and
    // no second message appears.
    EXPECT_EQ(Prompter().Log().size(), 1);
}

// The limit is 2'147'473'647 nm, 10'000 below the largest 32-bit int. Divided by 25.4 mm per inch
// it gives the 84.546207 of the inch message. Zero passes the positive check, and a huge value
// gets the two-sided range message even in a positive field.
TEST(Distance, ChecksReportThroughTheJobAndFailTheExchange)
{
    CVXJob job;
    struct Case {
        double v;
        int u;
        bool positive;
        const char* message; // null: accepted
    };
    const Case cases[] = {
        {84.5, kUnitsInch, false, nullptr},
        {-2147.47, kUnitsMillimetre, false, nullptr},
        {2147.48, kUnitsMillimetre, false,
         "Value too large for internal storage.  Please enter a number between -2147.473647 and 2147.473647."},
        {-0.5, kUnitsMil, true,
         "This field allows only positive values.  Please enter a number between 0 and 84546.206575."},
        {0, kUnitsMil, true, nullptr},
        {1e300, kUnitsInch, true,
         "Value too large for internal storage.  Please enter a number between -84.546207 and 84.546207."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.v);
        Prompter().Clear();
        // Only refused cases queue an answer, as accepted ones must not open a message box.
        if (c.message)
            Prompter().Answer(vx::IDOK);
        vx::DataExchange dx(nullptr, true);
        const bool ok = c.positive ? DDV_VXPositiveUserDistance(dx, c.v, &job, c.u) : DDV_VXUserDistance(dx, c.v, &job, c.u);
        EXPECT_EQ(ok, c.message == nullptr);
        EXPECT_EQ(dx.Failed(), c.message != nullptr);
        if (c.message) {
            ASSERT_EQ(Prompter().Log().size(), 1);
            EXPECT_EQ(Prompter().Log()[0].text.toStdString(), c.message);
            EXPECT_EQ(Prompter().Log()[0].level, 2);
        } else {
            EXPECT_TRUE(Prompter().Log().isEmpty());
        }
    }
    Prompter().Clear();
    Prompter().Answer(vx::IDOK);
    vx::DataExchange dx(nullptr, true);
    // The minimum itself is allowed: -0.1 is refused against 0.0, while 0.0 passes in a new
    // exchange.
    EXPECT_FALSE(DDV_VXMinDouble(dx, -0.1, 0.0, &job));
    EXPECT_EQ(Prompter().Log().size(), 1);
    vx::DataExchange dx2(nullptr, true);
    EXPECT_TRUE(DDV_VXMinDouble(dx2, 0.0, 0.0, &job));
}

// The texts alone would lose the length: 0.1235 mm is 123'500 nm and 4.86 mil is 123'444 nm.
// Getting 123'457 back shows that an untouched field answers from the stored length and not from
// its text.
TEST(DistEdit, UntouchedFieldGivesItsLengthExactlyAfterAUnitsChange)
{
    CVXJob job;
    QLabel label;
    CVXDistEditCtrl edit;
    edit.SetUnitsLabel(&label);
    edit.InitInclUnits(&job, kUnitsMillimetre, 123'457); // 0.1235 mm shown, not exact
    EXPECT_EQ(edit.text(), "0.1235");
    EXPECT_EQ(label.text(), "mm");
    edit.SetUnits(kUnitsMil);
    EXPECT_EQ(edit.text(), "4.86");
    EXPECT_EQ(label.text(), "mil");
    edit.SetUnits(kUnitsInch);
    int nm = 0;
    ASSERT_TRUE(edit.GetNM(&nm));
    EXPECT_EQ(nm, 123'457);

    // An edit takes the text.
    edit.setText("0.01");
    // QLineEdit emits textEdited for typing but not for setText, so the test emits it to make the
    // field count as edited. 0.01 inch is then read as 254'000 nm.
    emit edit.textEdited(edit.text());
    ASSERT_TRUE(edit.GetNM(&nm));
    EXPECT_EQ(nm, 254'000);
    // A units change after an edit keeps the edited length.
    edit.SetUnits(kUnitsMillimetre);
    EXPECT_EQ(edit.text(), "0.254");
    ASSERT_TRUE(edit.GetNM(&nm));
    EXPECT_EQ(nm, 254'000);
}

TEST(DistEdit, BadOrNegativeTextIsRefusedWithAWarning)
{
    CVXJob job;
    struct Case {
        const char* text;
        bool positive;
        const char* message;
    };
    const Case cases[] = {
        {"abc", false, "Please enter a number."},
        {"-1", true, "This field allows only positive values.  Please enter a number between 0 and 2147.473647."},
        {"3000", false, "Value too large for internal storage.  Please enter a number between -2147.473647 and 2147.473647."},
        {"-1", false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Prompter().Clear();
        if (c.message)
            Prompter().Answer(vx::IDOK);
        // Both controls are built and one is used through the base class, so the positive rule
        // must also hold for callers that know only CVXDistEditCtrl.
        CVXDistEditCtrl plain;
        CVXPositiveDistEditCtrl positive;
        CVXDistEditCtrl& edit = c.positive ? positive : plain;
        edit.InitInclUnits(&job, kUnitsMillimetre, 5);
        edit.setText(c.text);
        emit edit.textEdited(edit.text());
        // 42 is a marker: a refused text must leave the caller's variable untouched. The accepted
        // -1 mm gives -1'000'000 nm.
        int nm = 42;
        EXPECT_EQ(edit.GetNM(&nm), c.message == nullptr);
        if (c.message) {
            EXPECT_EQ(nm, 42);
            ASSERT_EQ(Prompter().Log().size(), 1);
            EXPECT_EQ(Prompter().Log()[0].text.toStdString(), c.message);
        } else {
            EXPECT_EQ(nm, -1'000'000);
        }
    }
}

// The first two lists differ from the third only by having a name, which is enough to get them
// listed.
TEST(ToolListCombo, ListsTheNonEmptyListsOfItsKinds)
{
    CVXJob job;
    int ok = 0;
    CVXAperList* apers = job.GetNewAperList(ok);
    apers->SetName("Apertures");
    CVXDrillRack* rack = job.GetNewDrillRack(ok);
    rack->SetName("Drills");
    job.GetNewAperList(ok); // empty: not listed

    CVXToolListComboBoxBOMAlistRackProbeTable all;
    all.Refill(&job, rack->GetToolListNumber());
    ASSERT_EQ(all.count(), 2);
    EXPECT_EQ(all.itemText(0), apers->GetStrText());
    EXPECT_EQ(all.GetCurToolListNum(), rack->GetToolListNumber());

    // The kinds form a bit mask, one bit for each tool list type, so the drill rack is filtered
    // out here.
    CVXToolListComboBoxBase aperturesOnly(1u << TOOLLIST_APERTURE);
    // No list has the number 999, so the box is filled but nothing is selected and the current
    // number is -1.
    aperturesOnly.Refill(&job, 999);
    ASSERT_EQ(aperturesOnly.count(), 1);
    EXPECT_EQ(aperturesOnly.GetCurToolListNum(), -1);
    aperturesOnly.setCurrentIndex(0);
    EXPECT_EQ(aperturesOnly.GetCurToolListNum(), apers->GetToolListNumber());
}

namespace {
// Asks for a second exchange from inside the first. nested starts as true, so a false afterwards
// proves that the inner call ran and was refused; without the refusal the two would call each
// other endlessly.
class NestingDialog : public vx::Dialog {
public:
    int exchanges = 0;
    bool nested = true;
    void DoDataExchange(vx::DataExchange&) override
    {
        ++exchanges;
        nested = VXUpdateDataNoRecurs(*this, false);
    }
};
} // namespace

TEST(Distance, UpdateDataNoRecursRefusesANestedExchange)
{
    NestingDialog d;
    EXPECT_TRUE(VXUpdateDataNoRecurs(d, false));
    EXPECT_EQ(d.exchanges, 1);
    EXPECT_FALSE(d.nested);
}
