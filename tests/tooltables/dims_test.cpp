// The dimension panels: which panel a shape shows, the focus kept in the same field, nothing
// editable when read-only, formula parameters that load and save unchanged, and typed values
// refused with the dialog's message.
#include "tooltablefixture.h"

#include "tooltables/vxtooldims.h"

#include "vxdb/vxunits.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

class DimsTest : public ToolTableTest {
protected:
    DimsTest()
    {
        auto* layout = new QVBoxLayout(&host);
        // An edit outside the panels, which gives the focus somewhere else to go. It is the host's
        // direct child, and the field-leaving test finds it that way.
        layout->addWidget(new QLineEdit(&host));
        layout->addWidget(dims.Create(&host, &job, kUnitsMillimetre));
    }
    // A free-standing aperture of the shape (a formula shape with its defaults).
    CVXOrphanAperture Tool(int shape, int32_t w = 1'000'000, int32_t h = 500'000)
    {
        CVXOrphanAperture a(&job);
        // From 14 up the aperture itself is only "custom" and the description tells the shapes
        // apart: 14 is a named file, higher numbers are formulas created from an empty parameter
        // set. The w and h arguments are not used for these.
        if (shape >= 14) {
            a.SetShape(kShapeCustom);
            CVXFormulaCustomParamSet set;
            if (shape > 14)
                a.GetCustomToolDescription()->Create(shape, set, kUnitsMillimetre);
            else
                a.GetCustomToolDescription()->SetName(QStringLiteral("pad.cap"));
        } else {
            a.SetShape(shape);
            a.SetWidth(w);
            a.SetHeight(h);
        }
        return a;
    }
    // Uses the same job and units as Create(), so values shown and saved are all in millimetres.
    void Show(const CVXOrphanAperture& a) { dims.ShowForTool(&a, &job, kUnitsMillimetre); }

    QDialog host;
    // Declared after host and so destroyed before it, while the widgets created under the host
    // still exist.
    CVXToolDimsDlgManager dims{false};
};

TEST_F(DimsTest, ShapeShowsItsPanel)
{
    struct Case {
        int shape;
        int templateId; // 0: none
    };
    // One manager goes through the whole list, so each shape also tests the change from the panel
    // before it. Shapes 12 and 13 have no panel, and the final 4 checks that a length panel comes
    // back after the formula panels.
    const Case cases[] = {{0, 142},  {1, 142},  {2, 142},  {3, 142},  {10, 142}, {4, 143},  {5, 143},  {6, 143},
                          {7, 143},  {8, 143},  {12, 0},   {13, 0},   {14, 144}, {15, 378}, {16, 299}, {17, 299},
                          {18, 326}, {19, 326}, {20, 327}, {21, 328}, {4, 143}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shape);
        const CVXOrphanAperture a = Tool(c.shape);
        Show(a);
        EXPECT_EQ(dims.GetShown() ? dims.GetShown()->GetTemplateId() : 0, c.templateId);
        // With no panel GetShown() is null, and the comparison must then be false: the stack shows
        // some other page rather than the last panel.
        EXPECT_EQ(dims.GetStack()->currentWidget() == dims.GetShown(), c.templateId != 0);
    }
}

TEST_F(DimsTest, PromptsAndValuesOfTheLengthPanels)
{
    const CVXOrphanAperture donut = Tool(kShapeDonut, 2'000'000, 1'500'000);
    Show(donut);
    CVXDlgToolDims* panel = dims.GetShown();
    // The expected prompts are asked of the tool class, so the panel and the class must agree
    // whatever the wording is.
    EXPECT_EQ(panel->GetDlgItemText(1117), CVXApertureOrDrillTool::GetStrDim1PromptFromShape(kShapeDonut));
    EXPECT_EQ(panel->GetDlgItemText(1118), CVXApertureOrDrillTool::GetStrDim2PromptFromShape(kShapeDonut));
    // 2'000'000 and 1'500'000 in storage appear as 2 and 1.5 millimetres, without trailing zeros.
    EXPECT_EQ(panel->GetDlgItemText(1113), QStringLiteral("2"));
    EXPECT_EQ(panel->GetDlgItemText(1114), QStringLiteral("1.5"));
    EXPECT_EQ(panel->GetDlgItemText(1095), QStringLiteral("mm"));
    EXPECT_EQ(panel->GetDlgItemText(1096), QStringLiteral("mm"));
}

TEST_F(DimsTest, FocusStaysInTheSameField)
{
    host.show();
    // focusWidget() reports a widget only while one of the application's windows is active.
    QApplication::setActiveWindow(&host);
    CVXOrphanAperture a = Tool(kShapeRectangle);
    Show(a);
    // Starts in the second length, so that the first two changes differ: an oblong still has that
    // field, but a round does not and the focus must move to 1113.
    dims.GetShown()->GetDlgItem(1114)->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), dims.GetShown()->GetDlgItem(1114));
    // Another two-length shape: the same panel, the focus where it was.
    a.SetShape(kShapeOblong);
    Show(a);
    EXPECT_EQ(QApplication::focusWidget(), dims.GetShown()->GetDlgItem(1114));
    // One length: its only edit.
    a.SetShape(kShapeRound);
    Show(a);
    EXPECT_EQ(QApplication::focusWidget(), dims.GetShown()->GetDlgItem(1113));
    // A formula shape: its first field.
    const CVXOrphanAperture thermal = Tool(16);
    Show(thermal);
    EXPECT_EQ(QApplication::focusWidget(), dims.GetShown()->GetDlgItem(1607));
}

TEST_F(DimsTest, ReadOnlyLeavesNothingEditable)
{
    // Set after Create() has built the panels, so ApplyReadOnly() has to reach existing controls,
    // including those on pages not shown.
    dims.m_readOnly = true;
    dims.ApplyReadOnly();
    // Starts at 1 because page 0 is not a dimension panel.
    for (int i = 1; i < dims.GetStack()->count(); ++i) {
        QWidget* panel = dims.GetStack()->widget(i);
        for (QLineEdit* e : panel->findChildren<QLineEdit*>())
            EXPECT_TRUE(e->isReadOnly() || !e->isEnabled()) << e->objectName().toStdString();
        // Combos and buttons have no read-only state as line edits do, so they have to be
        // disabled.
        for (QWidget* w : panel->findChildren<QComboBox*>())
            EXPECT_FALSE(w->isEnabled());
        for (QWidget* w : panel->findChildren<QAbstractButton*>())
            EXPECT_FALSE(w->isEnabled());
    }
    // The text panel's Drilled box stays out of sight.
    const CVXOrphanAperture text = Tool(21);
    Show(text);
    // isHidden() tells whether the box itself was hidden. isVisible() would be false here anyway,
    // since this test never shows the host.
    EXPECT_TRUE(dims.GetShown()->GetDlgItem(1579)->isHidden());
}

TEST_F(DimsTest, FormulaPanelsSaveTheirParametersUnchanged)
{
    for (int shape = 15; shape <= 21; ++shape) {
        SCOPED_TRACE(shape);
        CVXOrphanAperture a = Tool(shape);
        // A copy taken before the panel loads. Comparing it exactly after an untouched save shows
        // any rounding or rewording on the way through the controls.
        const std::vector<CVXFormulaCustomParameter> before = a.GetConstCustomToolDescription()->GetParams();
        Show(a);
        ASSERT_TRUE(dims.SaveToTool(&a, &job, kUnitsMillimetre));
        EXPECT_EQ(a.GetConstCustomToolDescription()->GetParams(), before);
    }
}

TEST_F(DimsTest, RectangleCornersLoadAndSave)
{
    CVXOrphanAperture a = Tool(18);
    CVXFormulaCustomParamSet set;
    CVXCustomToolDescription* desc = a.GetCustomToolDescription();
    desc->GetParamSet(set, kUnitsMillimetre);
    // Parameters 3 to 6 are the corners. Three of them get the first choice and number 6 keeps its
    // default, so the boxes must load differently: 1620 checked, the other three clear.
    for (int corner : {3, 4, 5})
        set.GetAt(corner)->SetStrValue(set.GetAt(6)->GetNthChoice(0));
    ASSERT_TRUE(desc->SetParamSet(set, kUnitsMillimetre));
    Show(a);
    CVXDlgToolDims* panel = dims.GetShown();
    EXPECT_EQ(panel->IsDlgButtonChecked(1620), 1);
    for (int id : {1621, 1622, 1623})
        EXPECT_EQ(panel->IsDlgButtonChecked(id), 0);
    // Changes one length only. The save must store 3 mm as 3'000'000 and write the four corner
    // choices back as they were.
    vx::test::Type(*panel, 1566, QStringLiteral("3"));
    ASSERT_TRUE(dims.SaveToTool(&a, &job, kUnitsMillimetre));
    CVXFormulaCustomParamSet after;
    desc->GetParamSet(after, kUnitsMillimetre);
    EXPECT_EQ(after.GetAt(0)->nmValue, 3'000'000);
    for (int corner : {3, 4, 5, 6})
        EXPECT_EQ(after.GetAt(corner)->strValue, set.GetAt(corner)->strValue);
}

TEST_F(DimsTest, AChoiceThatMatchesNothingStoresNothing)
{
    CVXOrphanAperture a = Tool(20);
    Show(a);
    auto* direction = static_cast<QComboBox*>(dims.GetShown()->GetDlgItem(1561));
    // Index -1 means nothing is selected, as when a stored choice matches no entry in the list.
    direction->setCurrentIndex(-1);
    ASSERT_TRUE(dims.SaveToTool(&a, &job, kUnitsMillimetre));
    CVXFormulaCustomParamSet set;
    a.GetConstCustomToolDescription()->GetParamSet(set, kUnitsMillimetre);
    // The save succeeds but leaves this parameter alone, so the default "Right" remains instead of
    // an empty string.
    EXPECT_EQ(set.GetAt(2)->strValue, QStringLiteral("Right"));
}

TEST_F(DimsTest, TypedValuesAreCheckedOnSave)
{
    struct Case {
        int shape;
        int control;
        const char* text;
        bool accepted;
    };
    // The rows cover text that is not a plain number (a comma, "nan", "inf"), lengths out of range
    // and rotations. 99999 mm would need 99,999,000,000 in a 32-bit length. Blanks round a number
    // are allowed. Rotations may reach 360 either way: -360 passes, 360.5 and -400 do not.
    const Case cases[] = {
        {kShapeRound, 1113, "-1", false},     {kShapeRound, 1113, "1,5", false},
        {kShapeRound, 1113, "99999", false},  {kShapeRound, 1113, "nan", false},
        {kShapeRound, 1113, "0", true},       // a round of size 0 is a tool, common for outlines
        {kShapeOctagon, 1113, "0", false},    // an octagon needs a size
        {kShapeRound, 1113, " 0.25 ", true},  {kShapeRectangle, 1114, "inf", false},
        {20, 1748, "400", false},             {20, 1748, "-360", true},
        {15, 1742, "360.5", false},           {18, 1736, "abc", false},
        {16, 1749, "-400", false},            {16, 1588, "400", true}, // the gap angle is not a rotation
        {21, 1576, "400", false},             // let through to the data model, which refuses it
        {21, 1573, "-0.5", false},
        {16, 1585, "5", false},               // a gap the thermal cannot have: the model refuses
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.shape << " " << c.control << " " << c.text);
        CVXOrphanAperture a = Tool(c.shape);
        // Both the displayed text and the parameter list are kept, because plain shapes hold their
        // sizes in the aperture and formula shapes in the description. A refused save must change
        // neither.
        const QString before = a.GetStrText(3);
        const auto params = a.GetConstCustomToolDescription()->GetParams();
        Show(a);
        vx::test::Type(*dims.GetShown(), c.control, QString::fromLatin1(c.text));
        if (!c.accepted)
            ExpectMessages();
        EXPECT_EQ(dims.SaveToTool(&a, &job, kUnitsMillimetre), c.accepted);
        if (!c.accepted) {
            EXPECT_EQ(a.GetStrText(3), before);
            EXPECT_EQ(a.GetConstCustomToolDescription()->GetParams(), params);
            // Exactly one message: a value caught by the panel must not be reported again by the
            // data model.
            EXPECT_EQ(Prompts().size(), 1);
        }
        // Each case counts its own messages, so the log must be empty before the next one.
        vx::test::Prompter().Clear();
    }
}

TEST_F(DimsTest, ImproperSizeNamesTheShape)
{
    CVXOrphanAperture a = Tool(kShapeDonut, 2'000'000, 1'000'000);
    Show(a);
    // 3 is a valid length by itself. It is refused only because a donut's second dimension may not
    // exceed its first, here 2, so the check has to look at both values together.
    vx::test::Type(*dims.GetShown(), 1114, QStringLiteral("3"));
    ExpectMessages();
    EXPECT_FALSE(dims.SaveToTool(&a, &job, kUnitsMillimetre));
    ASSERT_EQ(Prompts().size(), 1);
    EXPECT_EQ(Prompts()[0], QStringLiteral("Improper parameters for a %1 aperture").arg(a.GetStrShape()));
    EXPECT_EQ(vx::test::Prompter().Log()[0].level, 3);
}

TEST_F(DimsTest, CustomDescriptionRenamedOnlyWhenChanged)
{
    CVXOrphanAperture a = Tool(14);
    Show(a);
    EXPECT_EQ(dims.GetShown()->GetDlgItemText(1113), QStringLiteral("pad.cap"));
    // An unchanged save must leave the version alone. Otherwise merely opening and saving the
    // panel would count as a change to the tool.
    const uint32_t version = a.GetVersion();
    EXPECT_TRUE(dims.SaveToTool(&a, &job, kUnitsMillimetre));
    EXPECT_EQ(a.GetVersion(), version);
    const QString path = files.filePath(QStringLiteral("other.cap"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // A small file that the reader accepts, so that saving the new name also fills the
    // description's elements.
    f.write("CAP 1\nUNITS MM\nCIRCLE 0 0 0.5\n");
    f.close();
    vx::test::Type(*dims.GetShown(), 1113, path);
    EXPECT_TRUE(dims.SaveToTool(&a, &job, kUnitsMillimetre));
    EXPECT_EQ(a.GetConstCustomToolDescription()->GetName(), path);
    EXPECT_FALSE(a.GetConstCustomToolDescription()->GetElements().empty());

    // A file that does not read: the reader's message names the file and the line.
    const QString bad = files.filePath(QStringLiteral("bad.cap"));
    QFile b(bad);
    ASSERT_TRUE(b.open(QIODevice::WriteOnly));
    b.write("CAP 1\nUNITS MM\nCIRCLE 0 0\n");
    b.close();
    vx::test::Type(*dims.GetShown(), 1113, bad);
    ExpectMessages();
    dims.SaveToTool(&a, &job, kUnitsMillimetre);
    ASSERT_EQ(Prompts().size(), 1);
    EXPECT_TRUE(Prompts()[0].contains(bad));
    EXPECT_TRUE(Prompts()[0].contains(QStringLiteral("line 3")));
}

TEST_F(DimsTest, LeavingAFieldChecksItUnlessCancelIsNext)
{
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), &host);
    // The field check is to be skipped when the focus goes to Cancel, and this control id marks
    // the button as such.
    vx::SetControlId(cancel, vx::IDCANCEL);
    host.layout()->addWidget(cancel);
    host.show();
    QApplication::setActiveWindow(&host);
    // Lets the host become active before focus changes are made, because they are what triggers
    // the check.
    QApplication::processEvents();
    CVXOrphanAperture a = Tool(kShapeRound);
    Show(a);
    QWidget* edit = dims.GetShown()->GetDlgItem(1113);
    vx::test::Type(*dims.GetShown(), 1113, QStringLiteral("-2"));
    // The field can only be left if it has the focus, so without this the "no message" check below
    // would prove nothing.
    ASSERT_EQ(QApplication::focusWidget(), edit);
    cancel->setFocus(Qt::MouseFocusReason);
    EXPECT_TRUE(Prompts().isEmpty());
    // Goes back to the field, which still holds -2, so that it can be left a second time towards
    // an ordinary control.
    edit->setFocus(Qt::OtherFocusReason);
    ExpectMessages();
    host.findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly)->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(Prompts().size(), 1);
    // The panel remembers that the last check failed, so the result can be asked for after the
    // focus has moved.
    EXPECT_FALSE(dims.GetShown()->LastCheck());
}

} // namespace
