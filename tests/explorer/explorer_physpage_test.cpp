// The physical-layer page in the explorer dialog: the visibility pairs, mixed values, the type
// that carries a signal type, colours near the background, and layers left as they were.

#include "explorer/vxcolorwell.h"
#include "explorer/vxphyslayerpage.h"

#include "explorerfixture.h"

#include <QCheckBox>
#include <QComboBox>

#include <gtest/gtest.h>

using namespace explorertest;

namespace {

// The tests open the explorer dialog through Run, select physical layers in its tree, work the
// page's controls and read the result from the job, not from the page. Values are committed by OK
// or by ApplyCurrentPage, and each function passed to Run ends by pressing OK or Cancel to close
// the dialog. Phys takes the number shown after P in the tree, while Layer takes a slot counted
// from 0. The visibility rule is also tested alone, by calling its function without a dialog.
class PhysPage : public ExplorerPageTest<CVXPhysLayerPropPage> {
protected:
    CVXPhysicalLayer* Phys(int n) { return job->GetNthPhysicalLayer(n); }
    CVXDataLayer* Layer(int slot) { return job->GetNthDataLayer(slot); }
};

TEST_F(PhysPage, VisibilityPairs)
{
    struct Case {
        // Both are box states: 0 unchecked, 1 checked, 2 mixed. This differs from Qt::CheckState,
        // where 1 is partially checked and 2 is checked.
        int visible, editable;
        int before; // the data layers' view state
        int after;
    };
    // Checked with unchecked gives view-only, so {1, 0} takes the layer from 2 to 1. {1, 2} lifts
    // a hidden layer from 0 to 1 and no further, because the mixed box does not ask for editing.
    // With both boxes mixed, the layer keeps the state it had.
    for (const Case c : {Case{1, 0, 2, 1}, Case{1, 1, 0, 2}, Case{1, 2, 0, 1}, Case{0, 0, 2, 0}, Case{2, 0, 2, 1},
                         Case{0, 1, 2, 2}, Case{2, 2, 0, 0}}) {
        // The cases share one data layer, so the starting state is set again for each.
        Layer(0)->SetViewState(c.before);
        VXApplyPhysLayerVisibility(Phys(1), c.visible, c.editable);
        EXPECT_EQ(Layer(0)->GetViewState(), c.after) << c.visible << "/" << c.editable << " from " << c.before;
    }
}

TEST_F(PhysPage, OneLayerIsShownAndWritten)
{
    Run([&](CVXExplorer& dialog) {
        // The space after the number keeps P1 from also standing for a number that begins with 1,
        // such as P10.
        ClickItems(*dialog.Tree(), {"P1 "});
        CVXPhysLayerPropPage& page = Page(dialog);
        EXPECT_EQ(page.GetDlgItemText(IDC_PHYS_NAME), "Top");
        EXPECT_EQ(page.m_typeCombo->currentData().toInt(), 2);
        EXPECT_EQ(page.m_typeCombo->count(), 19);
        EXPECT_TRUE(page.GetDlgItem(IDC_PHYS_SIGNAL_NONE)->isEnabled());
        EXPECT_EQ(page.IsDlgButtonChecked(IDC_PHYS_SIGNAL_NONE), 1);
        EXPECT_EQ(page.m_visibleButton->checkState(), Qt::Checked);
        // A type without a signal type disables the signal radios.
        page.m_typeCombo->setCurrentIndex(page.m_typeCombo->findData(3));
        // Qt sends activated for a user's choice and not for setCurrentIndex, so the test sends it
        // itself to make the page react to the new type.
        emit page.m_typeCombo->activated(page.m_typeCombo->currentIndex());
        EXPECT_FALSE(page.GetDlgItem(IDC_PHYS_SIGNAL_NONE)->isEnabled());
        page.m_typeCombo->setCurrentIndex(page.m_typeCombo->findData(2));
        emit page.m_typeCombo->activated(page.m_typeCombo->currentIndex());
        vx::test::Click(page, IDC_PHYS_SIGNAL_PLANE);
        vx::test::Click(page, IDC_PHYS_FACING_DOWN);
        vx::test::Click(page, IDC_PHYS_INNER);
        page.m_visibleButton->click(); // checked -> unchecked
        // Unchecking the visible box takes the editable box with it, since a hidden layer cannot
        // be edited. Together they give view state 0 after OK.
        EXPECT_EQ(page.m_editableButton->checkState(), Qt::Unchecked);
        vx::test::Click(dialog, vx::IDOK);
    });
    // Plane is stored as signal type 1, and inner, further down, as side 2.
    EXPECT_EQ(Phys(1)->GetSignalType(), 1);
    EXPECT_NE(Phys(1)->GetFacesDown(), 0);
    EXPECT_EQ(Phys(1)->GetSide(), 2);
    EXPECT_EQ(Layer(0)->GetViewState(), 0);
    EXPECT_TRUE(document.modified);
}

TEST_F(PhysPage, SeveralLayersShowMixedValuesAndKeepThem)
{
    // The values are chosen so that P1 and P2 differ in side and facing but share type 2, while P1
    // and P4 differ in type as well.
    Phys(1)->SetSide(0);
    Phys(2)->SetSide(1);
    Phys(2)->SetFacesDown(1);
    Phys(4)->SetSide(2);
    Run([&](CVXExplorer& dialog) {
        ClickItems(*dialog.Tree(), {"P1 ", "P4 "});
        CVXPhysLayerPropPage& page = Page(dialog);
        EXPECT_TRUE(page.m_multi);
        EXPECT_EQ(page.m_typeCombo->currentText(), "");
        EXPECT_FALSE(page.GetDlgItem(IDC_PHYS_SIGNAL_NONE)->isEnabled()); // mixed type
        EXPECT_FALSE(page.GetDlgItem(IDC_PHYS_NAME)->isEnabled());
        // Nothing has been touched, so applying must leave types 2 and 3 as they are instead of
        // giving both layers one value.
        EXPECT_TRUE(dialog.Sheet().ApplyCurrentPage());
        EXPECT_EQ(Phys(1)->GetType(), 2);
        EXPECT_EQ(Phys(4)->GetType(), 3);
        EXPECT_EQ(Phys(4)->GetSide(), 2);
        ClickItems(*dialog.Tree(), {"P1 ", "P2 "});
        // When the layers differ, neither radio of the pair is checked, and an unchecked pair
        // means that nothing is written.
        for (int id : {IDC_PHYS_TOP, IDC_PHYS_BOTTOM, IDC_PHYS_FACING_DOWN, IDC_PHYS_FACING_UP})
            EXPECT_EQ(page.IsDlgButtonChecked(id), 0) << id;
        EXPECT_TRUE(page.GetDlgItem(IDC_PHYS_SIGNAL_NONE)->isEnabled()); // both type 2
        EXPECT_TRUE(dialog.Sheet().ApplyCurrentPage());
        EXPECT_EQ(Phys(1)->GetSide(), 0);
        EXPECT_EQ(Phys(2)->GetSide(), 1);
        EXPECT_EQ(Phys(2)->GetFacesDown(), 1);
        // Once a radio is chosen the value goes to the whole selection: P1 moves from side 0 to 1,
        // and P2 was already there.
        vx::test::Click(page, IDC_PHYS_BOTTOM);
        EXPECT_TRUE(dialog.Sheet().ApplyCurrentPage());
        EXPECT_EQ(Phys(1)->GetSide(), 1);
        // The checks stand before Cancel, so they see what ApplyCurrentPage wrote.
        vx::test::Click(dialog, vx::IDCANCEL);
    });
}

TEST_F(PhysPage, ColoursNearTheBackgroundOrGreyIconsAreNotWritten)
{
    // The layers of P1 and P2 have pads only: their trace icon colour is grey.
    Layer(0)->SetLineColor(5);
    Run([&](CVXExplorer& dialog) {
        ClickItems(*dialog.Tree(), {"P1 "});
        CVXPhysLayerPropPage& page = Page(dialog);
        // The mixed colour marks a well with no colour of its own to write. Storing it would
        // overwrite the line colour 5 set above, which the icon does not show as there are no
        // traces.
        EXPECT_EQ(page.m_traceColor, kVXMixedColor);
        page.m_padWell->Choose(MakeColorRef(1, 1, 1)); // nearest entry 0
        EXPECT_TRUE(dialog.Sheet().ApplyCurrentPage());
        EXPECT_EQ(Layer(0)->GetLineColor(), 5);
        // Entry 0 is not accepted as a pad colour, so the layer keeps the 1 it started with.
        EXPECT_EQ(Layer(0)->GetPointColor(), 1);
        vx::test::Click(dialog, vx::IDCANCEL);
    });
}

TEST_F(PhysPage, EachButtonPostsItsCommand)
{
    Run([&](CVXExplorer& dialog) {
        ClickItems(*dialog.Tree(), {"P1 "});
        CVXPhysLayerPropPage& page = Page(dialog);
        // The expected vector holds one command, so a button that posts nothing, or posts twice,
        // fails as well.
        for (const auto [button, command] : {std::pair{IDC_PHYS_NEW, 33382}, std::pair{IDC_PHYS_DELETE, 33378},
                                             std::pair{IDC_PHYS_IMPORT, 33381}, std::pair{IDC_PHYS_RELOAD, 33387}})
            EXPECT_EQ(CommandsPostedBy(dialog.Tree(), [&] { vx::test::Click(page, button); }),
                      std::vector<int>({command}));
        vx::test::Click(dialog, vx::IDCANCEL);
    });
}

} // namespace
