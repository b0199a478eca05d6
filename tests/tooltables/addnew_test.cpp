// Add New Aperture and Add New Drill: the table chosen by its entry, the code the table gives,
// a formula shape's defaults, a full table, the units switch and refused spindle and feed.
#include "tooltablefixture.h"

#include "tooltables/vxtooladdnew.h"

#include "vxdb/vxunits.h"

#include <QComboBox>

namespace {

// Runs the dialogs that add an aperture or a drill to a tool table and checks the tool that
// results. Each test queues a script with the driver and then calls DoModal, which runs the script
// against the open dialog; the table is examined once DoModal has returned. The dialog gets the
// candidate tables, an optional tool to start from and the display units. Lengths are stored in
// nanometres, so 1 mm is 1'000'000.
class AddNewTest : public ToolTableTest {
protected:
    AddNewTest() { vx::SetModalDriver(&driver); }
    ~AddNewTest() override
    {
        // The driver and the units chooser are set globally, so both are reset before this object
        // goes away and the next test starts.
        vx::SetModalDriver(nullptr);
        VXSetToolUnitsChooser({});
        // Expectations inside a script are checked only if it runs, so a dialog that never opened
        // has to be reported here.
        EXPECT_TRUE(driver.AllScriptsUsed());
    }
    static QComboBox* Combo(QWidget& d, int id) { return static_cast<QComboBox*>(static_cast<CVXDlg&>(d).GetDlgItem(id)); }
    // The user picks an entry.
    static void Choose(QComboBox* combo, int entry)
    {
        combo->setCurrentIndex(entry);
        // Qt emits activated only for a user's choice, not for setCurrentIndex, so it is emitted
        // by hand for the dialog to react.
        emit combo->activated(entry);
    }
    // Chooses the shape entry that carries the shape.
    static void ChooseShape(CVXAddNewAperDlg& d, int shape)
    {
        QComboBox* shapes = Combo(d, CVXAddNewAperDlg::IDC_SHAPE);
        // Looks the shape up by the number stored with the entry, so the order of the list does
        // not matter.
        Choose(shapes, shapes->findData(shape));
    }

    vx::test::ScriptedModalDriver driver;
};

TEST_F(AddNewTest, EntryChoosesItsTableWhateverTheOrder)
{
    int ok = 0;
    // This table takes slot A2. The seven fillers take A3 to A9, which puts the table named "9" in
    // slot A10.
    CVXAperList* ten = job.GetNewAperList(ok);
    ten->SetName(QStringLiteral("10"));
    // Slot text "A10 ..." sorts before "A2 ..." though it comes later in the array.
    for (int i = 0; i < 7; ++i)
        job.GetNewAperList(ok)->SetName(QStringLiteral("x"));
    CVXAperList* nine = job.GetNewAperList(ok);
    nine->SetName(QStringLiteral("9"));
    AddAperture(kShapeRound, 1'000'000);
    ASSERT_EQ(nine->GetStrText(), QStringLiteral("A10 9"));
    driver.Expect<CVXAddNewAperDlg>([](CVXAddNewAperDlg& d) {
        QComboBox* tables = Combo(d, CVXAddNewAperDlg::IDC_TABLE);
        ASSERT_EQ(tables->count(), 3);
        EXPECT_EQ(tables->itemText(0), QStringLiteral("A1 Top"));
        EXPECT_EQ(tables->itemText(1), QStringLiteral("A10 9"));
        EXPECT_EQ(tables->itemText(2), QStringLiteral("A2 10"));
        // Entry 1 shows "A10 9", but position 1 of the tables passed in is the one named "10".
        // Using the entry number as a position would add the tool to the wrong table.
        Choose(tables, 1);
        d.OnOK();
    });
    CVXAddNewAperDlg dialog({apers, ten, nine}, apers->GetTool(0), kUnitsMillimetre);
    ASSERT_EQ(dialog.DoModal(), vx::IDOK);
    EXPECT_EQ(dialog.GetChosenTable(), nine);
    ASSERT_EQ(nine->GetNTools(), 1);
    EXPECT_EQ(nine->GetTool(0)->GetWidth(), 1'000'000);
    EXPECT_EQ(ten->GetNTools(), 0);
}

TEST_F(AddNewTest, CodeLineAndTheTablesCode)
{
    AddAperture(kShapeRound, 1'000'000)->SetToolSelectCode(12); // D12
    // A template code of 0 hides the code line and 12 shows it. In neither case does the new tool
    // take that code: the table gives 10 and then 11, both still free beside the existing D12.
    for (int code : {0, 12}) {
        SCOPED_TRACE(code);
        CVXAperture tmpl;
        tmpl.ReInit(kShapeSquare, 400'000, 400'000, code);
        driver.Expect<CVXAddNewAperDlg>([code](CVXAddNewAperDlg& d) {
            EXPECT_EQ(d.GetDlgItem(CVXAddNewAperDlg::IDC_DCODE)->isHidden(), code == 0);
            if (code) {
                EXPECT_EQ(d.GetDlgItemText(CVXAddNewAperDlg::IDC_DCODE), QStringLiteral("12"));
            }
            EXPECT_EQ(Combo(d, CVXAddNewAperDlg::IDC_SHAPE)->currentData().toInt(), int(kShapeSquare));
            d.OnOK();
        });
        CVXAddNewAperDlg dialog({apers}, &tmpl, kUnitsMillimetre);
        ASSERT_EQ(dialog.DoModal(), vx::IDOK);
    }
    ASSERT_EQ(apers->GetNTools(), 3);
    EXPECT_EQ(apers->GetTool(1)->GetToolSelectCode(), 10);
    EXPECT_EQ(apers->GetTool(2)->GetToolSelectCode(), 11);
    EXPECT_EQ(apers->GetTool(2)->GetShape(), int(kShapeSquare));
}

TEST_F(AddNewTest, FormulaShapeStartsFromItsDefaults)
{
    driver.Expect<CVXAddNewAperDlg>([](CVXAddNewAperDlg& d) {
        ChooseShape(d, 20);
        ASSERT_NE(d.GetDims().GetShown(), nullptr);
        EXPECT_EQ(d.GetDims().GetShown()->GetTemplateId(), CVXDlgToolDimsBullet::IDD);
        vx::test::Type(*d.GetDims().GetShown(), 1555, QStringLiteral("2.5"));
        d.OnOK();
    });
    CVXAddNewAperDlg dialog({apers}, nullptr, kUnitsMillimetre);
    ASSERT_EQ(dialog.DoModal(), vx::IDOK);
    ASSERT_EQ(apers->GetNTools(), 1);
    const CVXCustomToolDescription* desc = apers->GetTool(0)->GetConstCustomToolDescription();
    EXPECT_EQ(desc->GetFormulaShape(), 20);
    // The expected set is the shape's defaults with only the first value changed to 2.5 mm.
    // Comparing the whole set shows that the other parameters kept their defaults.
    CVXFormulaCustomParamSet defaults = CVXFormulaCustom::DefaultParams(20);
    defaults.GetAt(0)->SetNMValue(2'500'000);
    EXPECT_EQ(desc->GetParams(), defaults.params);
}

TEST_F(AddNewTest, FullTableWarnsAndStaysOpen)
{
    apers->GrowToNTools(kVXMaxTools);
    int ok = 0;
    CVXAperList* other = job.GetNewAperList(ok);
    other->SetName(QStringLiteral("Other"));
    ExpectMessages();
    driver.Expect<CVXAddNewAperDlg>([](CVXAddNewAperDlg& d) {
        vx::test::Type(*d.GetDims().GetShown(), 1113, QStringLiteral("0.3"));
        d.OnOK();
        EXPECT_FALSE(d.IsEnded());
        // Only the table is changed after the refusal. The size of 0.3 is not typed again, so the
        // dialog must have kept it for the second OK.
        Choose(Combo(d, CVXAddNewAperDlg::IDC_TABLE), 1);
        d.OnOK();
    });
    CVXAddNewAperDlg dialog({apers, other}, nullptr, kUnitsMillimetre);
    ASSERT_EQ(dialog.DoModal(), vx::IDOK);
    ASSERT_EQ(Prompts().size(), 1);
    EXPECT_EQ(Prompts()[0], LoadStr(toolstr::kTableFull));
    EXPECT_EQ(dialog.GetChosenTable(), other);
    EXPECT_EQ(other->GetNTools(), 1);
}

TEST_F(AddNewTest, DrillUnitsSwitchConvertsTheFeedSpeed)
{
    CVXDrill tmpl;
    tmpl.SetWidth(800'000);
    // Feed speed is stored in nanometres a second: 100 inches a minute is 25'400'000 * 100 / 60,
    // about 42'333'333. The fraction is cut off, hence the tolerances when it is read back.
    tmpl.SetFeedSpeed(int32_t(25'400'000.0 * 100 / 60)); // 100 inches a minute
    // Answers the units question without a dialog, so OnUnits switches from inches to millimetres
    // at once.
    VXSetToolUnitsChooser([](int) { return kUnitsMillimetre; });
    driver.Expect<CVXAddNewDrillDlg>([](CVXAddNewDrillDlg& d) {
        EXPECT_EQ(d.GetDlgItemText(CVXAddNewDrillDlg::IDC_FEED_UNITS), QStringLiteral("Inches / Minute"));
        EXPECT_NEAR(d.GetDlgItemText(CVXAddNewDrillDlg::IDC_FEED).toDouble(), 100.0, 1e-5);
        d.OnUnits();
        EXPECT_EQ(d.GetDlgItemText(CVXAddNewDrillDlg::IDC_FEED_UNITS), QStringLiteral("Meters / Minute"));
        // The same speed in the other units: 100 * 25.4 mm is 2.54 m a minute. The stored speed
        // must not drift by more than 2 through the switch and the text fields.
        EXPECT_NEAR(d.GetDlgItemText(CVXAddNewDrillDlg::IDC_FEED).toDouble(), 2.54, 1e-6);
        EXPECT_EQ(d.GetDims().GetShown()->GetDlgItemText(1113), QStringLiteral("0.8"));
        vx::test::Type(d, CVXAddNewDrillDlg::IDC_SPINDLE, QStringLiteral("30000"));
        d.OnOK();
    });
    CVXAddNewDrillDlg dialog({drills}, &tmpl, kUnitsInch);
    ASSERT_EQ(dialog.DoModal(), vx::IDOK);
    ASSERT_EQ(drills->GetNTools(), 1);
    EXPECT_EQ(drills->GetTool(0)->GetSpindleCode(), 30'000);
    EXPECT_NEAR(drills->GetTool(0)->GetFeedSpeed(), 25'400'000.0 * 100 / 60, 2);
    // Codes in an empty drill table begin at 1, whereas the aperture table above gave 10 first.
    EXPECT_EQ(drills->GetTool(0)->GetToolSelectCode(), 1);
}

TEST_F(AddNewTest, SpindleAndFeedSpeedAreChecked)
{
    struct Case {
        int id;
        const char* text;
    };
    // 65536 is one more than 16 unsigned bits hold. "1e99" and "nan" do parse as floating-point
    // numbers, so a check that only asks whether the text converts would let them through.
    const Case cases[] = {{CVXAddNewDrillDlg::IDC_SPINDLE, "65536"}, {CVXAddNewDrillDlg::IDC_SPINDLE, "-1"},
                          {CVXAddNewDrillDlg::IDC_SPINDLE, "1.5"},   {CVXAddNewDrillDlg::IDC_SPINDLE, "0x10"},
                          {CVXAddNewDrillDlg::IDC_FEED, "1,5"},      {CVXAddNewDrillDlg::IDC_FEED, "1e99"},
                          {CVXAddNewDrillDlg::IDC_FEED, "nan"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ExpectMessages();
        driver.Expect<CVXAddNewDrillDlg>([&](CVXAddNewDrillDlg& d) {
            // A valid diameter leaves the spindle or feed text as the only reason for OK to be
            // refused.
            vx::test::Type(*d.GetDims().GetShown(), 1113, QStringLiteral("0.5"));
            vx::test::Type(d, c.id, QString::fromLatin1(c.text));
            d.OnOK();
            EXPECT_FALSE(d.IsEnded());
            // The refused dialog is still open and has to be cancelled for DoModal to return.
            d.OnCancel();
        });
        CVXAddNewDrillDlg dialog({drills}, nullptr, kUnitsMillimetre);
        EXPECT_EQ(dialog.DoModal(), vx::IDCANCEL);
        EXPECT_EQ(drills->GetNTools(), 0);
        EXPECT_EQ(Prompts().size(), 1);
        // The prompts are counted afresh for each text, so the log is emptied before the next one.
        vx::test::Prompter().Clear();
    }
}

} // namespace
