// The physical-layer row embedded in another page: what it shows, what it writes back (and what
// it leaves alone), and Enter or Escape in the row cancelling the dialog around it.

#include "explorer/vxcolorwell.h"
#include "explorer/vxphyslayerchilddlg.h"

#include "explorerfixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>

#include <gtest/gtest.h>

using namespace explorertest;

namespace {

// A dialog holding a panel that holds the row, as the import results hold it.
class HostDialog : public CVXDlg {
public:
    HostDialog() : CVXDlg(1)
    {
        panel = new QWidget(this);
        row.Create(panel, true);
    }
    // Counting in the override shows that a key pressed in the row reached this dialog's own
    // cancel path; the base call then closes the dialog as usual.
    void OnCancel() override
    {
        ++cancels;
        CVXDlg::OnCancel();
    }
    QWidget* panel;
    // The row is held by value although it sits in panel. Members are destroyed before the QWidget
    // base deletes its children, so the row has left panel by the time panel is deleted.
    CVXPhysLayerChildDlg row;
    int cancels = 0;
};

class PhysRow : public ExplorerTest {
protected:
    void SetUp() override
    {
        ExplorerTest::SetUp();
        // The job is tied to the recording document, which is how the tests can tell whether a
        // save changed anything.
        job = MakeStandardJob(&document);
        host.Create();
    }
    CVXPhysicalLayer* Phys(int n) { return job->GetNthPhysicalLayer(n); }
    CVXDataLayer* Layer(int slot) { return job->GetNthDataLayer(slot); }
    CVXPhysLayerChildDlg& Row() { return host.row; }
    // Acts like a user's choice: the entry is found by the type stored as its data, and activated
    // is sent by hand because setCurrentIndex does not send it.
    void ChooseType(int type)
    {
        Row().m_typeCombo->setCurrentIndex(Row().m_typeCombo->findData(type));
        emit Row().m_typeCombo->activated(Row().m_typeCombo->currentIndex());
    }

    // Members are destroyed in reverse order, so the host goes first, then the job, and the
    // document that the job was given goes last.
    VXRecordingDocument document;
    std::unique_ptr<CVXJob> job;
    HostDialog host;
};

TEST_F(PhysRow, ShowsTheLayerAndWritesItBack)
{
    ASSERT_TRUE(Row().LoadLayer(Phys(1)));
    EXPECT_EQ(Row().GetDlgItemText(IDC_ROW_LABEL), "P1");
    EXPECT_EQ(Row().GetDlgItemText(IDC_ROW_NAME), "Top");
    EXPECT_EQ(Row().m_typeCombo->currentData().toInt(), 2);
    EXPECT_TRUE(Row().GetDlgItem(IDC_ROW_SIGNAL_NONE)->isEnabled());
    // One data layer cannot disagree with itself, so the boxes have no third state here.
    EXPECT_FALSE(Row().m_visibleButton->isTristate());
    EXPECT_EQ(Row().m_editableButton->checkState(), Qt::Checked);

    qobject_cast<QLineEdit*>(Row().GetDlgItem(IDC_ROW_NAME))->setText(QStringLiteral("Component"));
    vx::test::Click(Row(), IDC_ROW_SIGNAL_PLANE);
    vx::test::Click(Row(), IDC_ROW_FACING_DOWN);
    vx::test::Click(Row(), IDC_ROW_INNER);
    Row().m_editableButton->click(); // checked -> unchecked: view-only
    ASSERT_TRUE(Row().SaveLayer());
    EXPECT_EQ(Phys(1)->GetName(), "Component");
    EXPECT_EQ(Phys(1)->GetSignalType(), 1);
    EXPECT_EQ(Phys(1)->GetFacesDown(), 1);
    EXPECT_EQ(Phys(1)->GetSide(), 2);
    // Visible is still checked and editable is not, which is view state 1.
    EXPECT_EQ(Layer(0)->GetViewState(), 1);
    EXPECT_TRUE(document.modified);
}

TEST_F(PhysRow, MixedViewStatesAreThreeStateAndKeptWhenUntouched)
{
    // P1 now has one data layer at view state 2 and one at 0, so neither box can show a single
    // answer.
    AddLayer(*job, {.slot = 5, .toolList = 0, .phys = {1}, .viewState = 0, .name = QStringLiteral("hidden")});
    ASSERT_TRUE(Row().LoadLayer(Phys(1)));
    EXPECT_TRUE(Row().m_visibleButton->isTristate());
    EXPECT_EQ(Row().m_visibleButton->checkState(), Qt::PartiallyChecked);
    EXPECT_EQ(Row().m_editableButton->checkState(), Qt::PartiallyChecked);
    ASSERT_TRUE(Row().SaveLayer());
    EXPECT_EQ(Layer(0)->GetViewState(), 2);
    EXPECT_EQ(Layer(5)->GetViewState(), 0);
    // Partially checked boxes mean that nothing is written, so even the document's modified flag
    // stays clear.
    EXPECT_FALSE(document.modified);

    // Checking Visible? with Editable? unchecked makes every data layer view-only.
    Row().m_editableButton->setCheckState(Qt::Unchecked);
    Row().m_visibleButton->setCheckState(Qt::Checked);
    ASSERT_TRUE(Row().SaveLayer());
    // The first layer comes down from 2 and the second comes up from 0; both end at 1.
    EXPECT_EQ(Layer(0)->GetViewState(), 1);
    EXPECT_EQ(Layer(5)->GetViewState(), 1);

    // A layer whose data layers agree gets plain boxes again.
    ASSERT_TRUE(Row().LoadLayer(Phys(2)));
    // The same boxes serve whichever layer is loaded, so LoadLayer has to take back the third
    // state left by the one before.
    EXPECT_FALSE(Row().m_visibleButton->isTristate());
}

TEST_F(PhysRow, VisibleAndEditableAreCoupled)
{
    ASSERT_TRUE(Row().LoadLayer(Phys(1)));
    Row().m_visibleButton->click(); // checked -> unchecked
    EXPECT_EQ(Row().m_editableButton->checkState(), Qt::Unchecked);
    // Both boxes are clear at this point. Checking editable brings visible back, as a layer has to
    // be visible to be edited.
    Row().m_editableButton->click();
    EXPECT_EQ(Row().m_visibleButton->checkState(), Qt::Checked);
}

TEST_F(PhysRow, ColoursAreWrittenOnlyWhenChanged)
{
    // P1's layers have pads only: the trace colour shown is the grey of "no traces".
    Layer(0)->SetLineColor(5);
    ASSERT_TRUE(Row().LoadLayer(Phys(1)));
    EXPECT_EQ(Row().m_traceWell->GetColor(), kVXMixedColor);
    ASSERT_TRUE(Row().SaveLayer());
    // Saving the untouched row must not replace the stored 5 with the grey shown in the well.
    EXPECT_EQ(Layer(0)->GetLineColor(), 5);
    EXPECT_EQ(Layer(0)->GetPointColor(), 1);

    // A colour nearest to the background is not applied; another is.
    Row().m_padWell->Choose(MakeColorRef(1, 1, 1));
    ASSERT_TRUE(Row().SaveLayer());
    EXPECT_EQ(Layer(0)->GetPointColor(), 1);
    SetupPalette();
    const CVXColor table(COLORREF(0));
    RGBQUAD quad;
    table.GetRGBQuad(&quad, 4);
    // The colour is built from entry 4's own red, green and blue, so the nearest entry is 4 itself
    // and the line colour goes from 5 to 4.
    Row().m_traceWell->Choose(MakeColorRef(quad.rgbRed, quad.rgbGreen, quad.rgbBlue));
    ASSERT_TRUE(Row().SaveLayer());
    EXPECT_EQ(Layer(0)->GetLineColor(), 4);
}

TEST_F(PhysRow, TypeOneIsKeptUnlessAnotherIsChosen)
{
    Phys(3)->SetType(1);
    ASSERT_TRUE(Row().LoadLayer(Phys(3)));
    // The list shows its first entry for type 1. Saving without a choice must not store what that
    // entry stands for, so what is shown and what is kept differ here.
    EXPECT_EQ(Row().m_typeCombo->currentIndex(), 0);
    ASSERT_TRUE(Row().SaveLayer());
    EXPECT_EQ(Phys(3)->GetType(), 1);
    // Sending activated makes this a choice, and the next save replaces type 1 with 0.
    ChooseType(0);
    ASSERT_TRUE(Row().SaveLayer());
    EXPECT_EQ(Phys(3)->GetType(), 0);
}

TEST_F(PhysRow, TheTypeDecidesTheSignalRadios)
{
    ASSERT_TRUE(Row().LoadLayer(Phys(4))); // type 3
    EXPECT_FALSE(Row().GetDlgItem(IDC_ROW_SIGNAL_NONE)->isEnabled());
    // Type 2 carries a signal type, so the radios become usable and start at None.
    ChooseType(2);
    EXPECT_TRUE(Row().GetDlgItem(IDC_ROW_SIGNAL_PLANE)->isEnabled());
    EXPECT_EQ(Row().IsDlgButtonChecked(IDC_ROW_SIGNAL_NONE), 1);
    // Leaving type 2 also clears the checked radio, so no signal type stays marked for a type that
    // has none.
    ChooseType(5);
    EXPECT_FALSE(Row().GetDlgItem(IDC_ROW_SIGNAL_PLANE)->isEnabled());
    EXPECT_EQ(Row().IsDlgButtonChecked(IDC_ROW_SIGNAL_NONE), 0);
}

TEST_F(PhysRow, WithoutALayerNothingIsSaved)
{
    // LoadLayer has not been called, so there is no layer to write to and SaveLayer reports false.
    EXPECT_FALSE(Row().SaveLayer());
}

TEST_F(PhysRow, EnterOrEscapeInTheRowCancelsTheDialogAroundIt)
{
    ASSERT_TRUE(Row().LoadLayer(Phys(1)));
    QWidget* name = Row().GetDlgItem(IDC_ROW_NAME);
    for (const int key : {Qt::Key_Return, Qt::Key_Escape}) {
        // The counter runs on over both keys, so each round compares with its own starting value.
        const int before = host.cancels;
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        // sendEvent delivers the key before it returns, so the counter can be read straight away.
        QApplication::sendEvent(name, &press);
        EXPECT_EQ(host.cancels, before + 1) << key;
        // isHidden tells whether the row itself was hidden and ignores the state of the widgets
        // around it. It shows that the key cancelled the outer dialog without dismissing the row
        // inside its panel.
        EXPECT_FALSE(Row().isHidden()) << key;
    }
}

} // namespace
