// The Scale dialog: which fields each mode shows, drills scaled by one percentage, refused
// values, and a units change that keeps the lengths.
#include "tooltablefixture.h"

#include "tooltables/vxtoolscale.h"

#include "vxdb/vxunits.h"
#include "vxui/vxdistedit.h"

namespace {

// Scripted runs of the modal scale dialog check what it shows, what it accepts and what it leaves
// in its result members. A test first queues a lambda on the driver, then calls DoModal directly
// or through ScaleToolTable; the driver plays the lambda as the user, typing, clicking and ending
// the dialog. The script therefore has to be queued before the dialog runs, and the members are
// read after it returns. Lengths are held in nanometres, while the fields show them in the chosen
// units.
class ScaleDialogTest : public ToolTableTest {
protected:
    ScaleDialogTest() { vx::SetModalDriver(&driver); }
    ~ScaleDialogTest() override
    {
        // The driver is a member of this fixture, so the global pointer to it is dropped before
        // the member is destroyed. The units chooser is global too, and one test installs a lambda
        // that refers to a local counter.
        vx::SetModalDriver(nullptr);
        VXSetToolUnitsChooser({});
    }
    // Uses isHidden rather than isVisible, because a child of a dialog that is not on screen is
    // not visible even when nothing has hidden it. The id must exist, as the pointer is not
    // checked.
    static bool Shown(CVXDlgToolScale& d, int id) { return !d.GetDlgItem(id)->isHidden(); }

    vx::test::ScriptedModalDriver driver;
};

TEST_F(ScaleDialogTest, ModesShowTheirFields)
{
    struct Case {
        bool drill;
        bool absolute;
        bool x, y, radius;
    };
    // All four combinations of drill and absolute. Absolute mode shows the radius for both kinds
    // of tool; percentage mode shows X, and Y just for non-drills.
    for (const Case c : {Case{false, false, true, true, false}, Case{true, false, true, false, false},
                         Case{false, true, false, false, true}, Case{true, true, false, false, true}}) {
        SCOPED_TRACE(testing::Message() << "drill " << c.drill << " absolute " << c.absolute);
        driver.Expect<CVXDlgToolScale>([&](CVXDlgToolScale& d) {
            if (c.absolute)
                vx::test::Click(d, CVXDlgToolScale::IDC_ABSOLUTE);
            EXPECT_EQ(Shown(d, CVXDlgToolScale::IDC_X), c.x);
            EXPECT_EQ(Shown(d, CVXDlgToolScale::IDC_Y), c.y);
            EXPECT_EQ(Shown(d, CVXDlgToolScale::IDC_Y_LABEL), c.y);
            EXPECT_EQ(Shown(d, CVXDlgToolScale::IDC_RADIUS), c.radius);
            EXPECT_EQ(Shown(d, CVXDlgToolScale::IDC_RADIUS_UNITS), c.radius);
            EXPECT_EQ(d.IsDlgButtonChecked(CVXDlgToolScale::IDC_ABSOLUTE), c.absolute ? 1 : 0);
            // The label follows the drill flag alone, so it is checked even where absolute mode
            // hides the X field.
            EXPECT_EQ(d.GetDlgItemText(CVXDlgToolScale::IDC_X_LABEL),
                      c.drill ? QStringLiteral("&Scale Diameter By") : QStringLiteral("&X"));
            d.OnCancel();
        });
        CVXDlgToolScale dialog(&job, 100, 100, 0, 0, false, kUnitsMillimetre, c.drill);
        EXPECT_EQ(dialog.DoModal(), vx::IDCANCEL);
    }
}

TEST_F(ScaleDialogTest, DrillTakesXForY)
{
    driver.Expect<CVXDlgToolScale>([](CVXDlgToolScale& d) {
        // Y starts at 100 and is not typed, so the 150 found in m_yPercent below can only come
        // from X.
        vx::test::Type(d, CVXDlgToolScale::IDC_X, QStringLiteral("150"));
        d.OnOK();
    });
    CVXDlgToolScale dialog(&job, 100, 100, 0, 0, false, kUnitsMillimetre, true);
    ASSERT_EQ(dialog.DoModal(), vx::IDOK);
    EXPECT_EQ(dialog.m_xPercent, 150.0);
    EXPECT_EQ(dialog.m_yPercent, 150.0);
    EXPECT_FALSE(dialog.m_absolute);
}

TEST_F(ScaleDialogTest, BadValuesAreRefusedAndKeepTheDialogOpen)
{
    struct Case {
        int id;
        const char* text;
    };
    // Besides signs and text that is no number, two entries fail by size: 9999 mm is 9,999,000,000
    // nm and -3000 mm is -3,000,000,000 nm, both outside a signed 32-bit range. The radius entry
    // is not refused for its sign, since a small negative change is valid.
    const Case cases[] = {{CVXDlgToolScale::IDC_X, "-1"},        {CVXDlgToolScale::IDC_Y, "-0.5"},
                          {CVXDlgToolScale::IDC_X, "1,5"},       {CVXDlgToolScale::IDC_Y, "nan"},
                          {CVXDlgToolScale::IDC_ROUND_TO, "-0.1"}, {CVXDlgToolScale::IDC_ROUND_TO, "9999"},
                          {CVXDlgToolScale::IDC_RADIUS, "abc"},  {CVXDlgToolScale::IDC_RADIUS, "-3000"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ExpectMessages();
        driver.Expect<CVXDlgToolScale>([&](CVXDlgToolScale& d) {
            // The radius field is hidden in percentage mode, so the mode is switched before typing
            // into it.
            if (c.id == CVXDlgToolScale::IDC_RADIUS)
                vx::test::Click(d, CVXDlgToolScale::IDC_ABSOLUTE);
            vx::test::Type(d, c.id, QString::fromLatin1(c.text));
            d.OnOK();
            // A refused OK leaves the dialog running, so the script has to cancel it for DoModal
            // to return.
            EXPECT_FALSE(d.IsEnded());
            d.OnCancel();
        });
        CVXDlgToolScale dialog(&job, 100, 100, 0, 0, false, kUnitsMillimetre, false);
        EXPECT_EQ(dialog.DoModal(), vx::IDCANCEL);
        EXPECT_EQ(dialog.m_xPercent, 100.0);
        EXPECT_EQ(dialog.m_yPercent, 100.0);
        EXPECT_EQ(dialog.m_roundTo, 0);
        EXPECT_EQ(Prompts().size(), 1);
        // Empties the log so that the next case again counts exactly one message.
        vx::test::Prompter().Clear();
    }
}

TEST_F(ScaleDialogTest, NegativeRadiusChangeIsAccepted)
{
    driver.Expect<CVXDlgToolScale>([](CVXDlgToolScale& d) {
        vx::test::Click(d, CVXDlgToolScale::IDC_ABSOLUTE);
        vx::test::Type(d, CVXDlgToolScale::IDC_RADIUS, QStringLiteral("-0.05"));
        vx::test::Type(d, CVXDlgToolScale::IDC_ROUND_TO, QStringLiteral("0.01"));
        d.OnOK();
    });
    CVXDlgToolScale dialog(&job, 100, 100, 0, 0, false, kUnitsMillimetre, false);
    ASSERT_EQ(dialog.DoModal(), vx::IDOK);
    EXPECT_TRUE(dialog.m_absolute);
    // A negative change shrinks the tool: -0.05 mm is -50,000 nm. The rounding step of 0.01 mm
    // becomes 10,000 nm.
    EXPECT_EQ(dialog.m_radiusChange, -50'000);
    EXPECT_EQ(dialog.m_roundTo, 10'000);
}

TEST_F(ScaleDialogTest, UnitsSwitchKeepsTheLengths)
{
    int asked = 0;
    VXSetToolUnitsChooser([&](int current) {
        ++asked;
        // The first call answers with the units already in use, the second with millimetres, so
        // one script covers both the unchanged and the changed case.
        return asked == 1 ? current : kUnitsMillimetre;
    });
    driver.Expect<CVXDlgToolScale>([](CVXDlgToolScale& d) {
        // The same units change nothing.
        d.OnUnits();
        EXPECT_EQ(d.GetDlgItemText(CVXDlgToolScale::IDC_ROUND_TO), QStringLiteral("0.001"));
        d.OnUnits();
        EXPECT_EQ(d.GetDlgItemText(CVXDlgToolScale::IDC_ROUND_TO), QStringLiteral("0.0254"));
        EXPECT_EQ(d.GetDlgItemText(CVXDlgToolScale::IDC_RADIUS), QStringLiteral("-0.0508"));
        EXPECT_EQ(d.GetDlgItemText(CVXDlgToolScale::IDC_ROUND_UNITS), QStringLiteral("mm"));
        EXPECT_EQ(d.GetDlgItemText(CVXDlgToolScale::IDC_RADIUS_UNITS), QStringLiteral("mm"));
        d.OnOK();
    });
    // 25,400 nm is 0.001 in or 0.0254 mm, and -50,800 nm is -0.002 in or -0.0508 mm. Both convert
    // exactly at the shown precision, so reading the fields back after the switch must give the
    // same nanometres.
    CVXDlgToolScale dialog(&job, 100, 100, 25'400, -50'800, true, kUnitsInch, false);
    ASSERT_EQ(dialog.DoModal(), vx::IDOK);
    EXPECT_EQ(dialog.m_units, kUnitsMillimetre);
    EXPECT_EQ(dialog.m_roundTo, 25'400);
    EXPECT_EQ(dialog.m_radiusChange, -50'800);
}

TEST_F(ScaleDialogTest, ScaleToolTableAppliesTheDialog)
{
    AddAperture(kShapeRectangle, 1'000'000, 500'000);
    AddAperture(kShapeRound, 1'000'000);
    driver.Expect<CVXDlgToolScale>([](CVXDlgToolScale& d) {
        vx::test::Type(d, CVXDlgToolScale::IDC_X, QStringLiteral("200"));
        vx::test::Type(d, CVXDlgToolScale::IDC_Y, QStringLiteral("50"));
        d.OnOK();
    });
    QString error;
    EXPECT_TRUE(VXGetToolTableOps().ScaleToolTable(apers, error));
    // The rectangle takes both factors: 1,000,000 at 200% and 500,000 at 50%. The round aperture's
    // width follows X.
    EXPECT_EQ(apers->GetTool(0)->GetWidth(), 2'000'000);
    EXPECT_EQ(apers->GetTool(0)->GetHeight(), 250'000);
    EXPECT_EQ(apers->GetTool(1)->GetWidth(), 2'000'000);
    // No second script is queued here: the probe table is turned down with an error text instead
    // of a dialog result.
    EXPECT_FALSE(VXGetToolTableOps().ScaleToolTable(probes, error));
    EXPECT_EQ(error, QStringLiteral("This feature not enabled"));
}

} // namespace
