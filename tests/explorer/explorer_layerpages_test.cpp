// The data- and drill-layer pages in the explorer dialog: loading one or several layers, mixed
// values, what an apply writes, the check-box coupling, the table change and its rebuild, and
// the buttons' commands.

#include "explorer/vxcolorwell.h"
#include "explorer/vxexplorerdlg.h"
#include "explorer/vxlayerpages.h"

#include "explorerfixture.h"

#include "vxdb/vxappservices.h"
#include "vxdb/vxprompter.h"
#include "vxdb/vxrecordingdocument.h"
#include "vxui/vxdistedit.h"
#include "vxui/vxtoollistcombo.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

using namespace explorertest;

namespace {

// Types text into an edit as the user does (an empty text: the old one deleted).
void Type(QLineEdit* edit, const QString& text)
{
    // Deleting is a step of its own because typing an empty text sends no key at all. Real keys
    // are used because QLineEdit::setText does not emit textEdited.
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

// The tests work inside the function given to Run, while the dialog is open, and each of these
// functions must end by clicking OK or Cancel to close it. What was written is checked on the job,
// either during the run or after it.
class LayerPages : public ExplorerPageTest<CVXDataLayerPropPage> {
protected:
    void SetUp() override
    {
        ExplorerPageTest::SetUp();
        // Gives the tests a second aperture table with content, to switch to from table 0.
        job->GetToolList(5)->AppendNewTool();
    }
    // Slots count from 0 and the labels in the tree from 1, so Layer(0) is the item L1.
    CVXDataLayer* Layer(int slot) { return job->GetNthDataLayer(slot); }
};

TEST_F(LayerPages, OneLayerIsShownAndItsEditsAreWrittenWhenTheSelectionMoves)
{
    Layer(0)->SetOffset(254000, 0);
    Run([&](CVXExplorer& dialog) {
        // The space after the number keeps L1 apart from L10 and higher labels.
        ClickItems(*dialog.Tree(), {"L1 "});
        CVXDataLayerPropPage& page = Page(dialog);
        EXPECT_EQ(page.Caption(), "Data Layer");
        EXPECT_EQ(page.GetDlgItemText(IDC_LAYER_NAME), "top.gbr");
        EXPECT_TRUE(page.m_visibleButton->isChecked());
        EXPECT_TRUE(page.m_editableButton->isChecked());
        EXPECT_EQ(page.IsDlgButtonChecked(IDC_LAYER_POSITIVE), 1);
        EXPECT_EQ(page.GetToolListCombo()->GetCurToolListNum(), 0);
        page.SetDlgItemText(IDC_LAYER_NAME, QStringLiteral("Top copper"));
        vx::test::Click(page, IDC_LAYER_NEGATIVE);
        EXPECT_EQ(page.IsDlgButtonChecked(IDC_LAYER_POSITIVE), 0);
        // An emptied offset keeps the offset.
        Type(page.m_xEdit, QString());
        // The field is in millimetres here: 1 becomes 1,000,000 nm in the check below.
        Type(page.m_yEdit, QStringLiteral("1"));
        // Leaving the layer is what writes its edits. The Cancel that follows closes the dialog
        // and does not take them back.
        ClickItems(*dialog.Tree(), {"L2 "});
        vx::test::Click(dialog, vx::IDCANCEL);
    });
    EXPECT_EQ(Layer(0)->GetName(), "Top copper");
    EXPECT_EQ(Layer(0)->GetPolarity(), 1);
    EXPECT_EQ(Layer(0)->GetXOffset(), 254000);
    EXPECT_EQ(Layer(0)->GetYOffset(), 1'000'000);
    EXPECT_TRUE(document.modified);
}

TEST_F(LayerPages, AnOffsetThatDoesNotParseKeepsTheSelectionAndWritesNothing)
{
    VXScriptedPrompter prompter;
    // Answers the message about the text that cannot be read as a number.
    prompter.Answer(vx::IDOK);
    IVXPrompter* before = VXSetPrompter(&prompter);
    Run([&](CVXExplorer& dialog) {
        ClickItems(*dialog.Tree(), {"L1 "});
        CVXDataLayerPropPage& page = Page(dialog);
        page.SetDlgItemText(IDC_LAYER_NAME, QStringLiteral("Renamed"));
        Type(page.m_xEdit, QStringLiteral("twelve"));
        ClickItems(*dialog.Tree(), {"L2 "});
        // The click on L2 is refused: the tree is back on L1 and the same page is still shown, so
        // the user can correct the field.
        EXPECT_EQ(dialog.Tree()->currentItem()->text(0).left(3), "L1 ");
        EXPECT_EQ(&Page(dialog), &page);
        // With a readable value in place, OK can write the page, including the name typed before
        // the error.
        Type(page.m_xEdit, QStringLiteral("2"));
        vx::test::Click(dialog, vx::IDOK);
    });
    // The prompter is local to this test and must not stay installed once it is gone.
    VXSetPrompter(before);
    // The field's own message was shown, once.
    EXPECT_EQ(prompter.Log().size(), 1);
    EXPECT_EQ(Layer(0)->GetName(), "Renamed");
    EXPECT_EQ(Layer(0)->GetXOffset(), 2'000'000);
}

TEST_F(LayerPages, SeveralLayersShowMixedValuesBlankAndKeepThemUnlessSet)
{
    // The two layers now differ in polarity, X offset and table, but not in Y offset, which
    // therefore has a common value to show.
    Layer(1)->SetPolarity(1);
    Layer(1)->SetOffset(5000, 0);
    Layer(1)->SetToolListNum(5);
    Run([&](CVXExplorer& dialog) {
        ClickItems(*dialog.Tree(), {"L1 ", "L2 "});
        CVXDataLayerPropPage& page = Page(dialog);
        EXPECT_TRUE(page.m_multi);
        EXPECT_EQ(page.GetDlgItemText(IDC_LAYER_NEGATIVE), "All Negative (&-)");
        // With mixed polarities none of the three buttons is checked, and that state means leave
        // as it is.
        for (int id : {IDC_LAYER_POSITIVE, IDC_LAYER_NEGATIVE, IDC_LAYER_COMPOSITE})
            EXPECT_EQ(page.IsDlgButtonChecked(id), 0);
        EXPECT_FALSE(page.m_visibleButton->isVisibleTo(&page));
        EXPECT_FALSE(page.GetDlgItem(IDC_LAYER_NAME)->isEnabled());
        EXPECT_EQ(page.m_xEdit->text(), "");
        EXPECT_NE(page.m_yEdit->text(), "");
        EXPECT_EQ(page.GetToolListCombo()->currentText(), "");
        // The blank choice is the last entry of the list, and it too means no change.
        EXPECT_EQ(page.GetToolListCombo()->currentIndex(), page.GetToolListCombo()->count() - 1);
        // Nothing was set, so this apply must leave each layer with its own polarity, table and
        // offset.
        EXPECT_TRUE(dialog.Sheet().ApplyCurrentPage());
        EXPECT_EQ(Layer(0)->GetPolarity(), 0);
        EXPECT_EQ(Layer(1)->GetPolarity(), 1);
        EXPECT_EQ(Layer(0)->GetToolListNum(), 0);
        EXPECT_EQ(Layer(1)->GetToolListNum(), 5);
        EXPECT_EQ(Layer(1)->GetXOffset(), 5000);
        // Now two of the values are set on purpose, and these go to both layers.
        vx::test::Click(page, IDC_LAYER_NEGATIVE);
        page.GetToolListCombo()->setCurrentIndex(page.GetToolListCombo()->findData(5));
        EXPECT_TRUE(dialog.Sheet().ApplyCurrentPage());
        EXPECT_EQ(Layer(0)->GetPolarity(), 1);
        EXPECT_EQ(Layer(0)->GetToolListNum(), 5);
        // Back to one layer: the single-layer controls return.
        ClickItems(*dialog.Tree(), {"L1 "});
        EXPECT_FALSE(page.m_multi);
        EXPECT_EQ(page.GetDlgItemText(IDC_LAYER_NEGATIVE), "Negative (&-)");
        EXPECT_TRUE(page.m_visibleButton->isVisibleTo(&page));
        vx::test::Click(dialog, vx::IDCANCEL);
    });
}

TEST_F(LayerPages, EqualOffsetsAfterDifferentOnesShowTheCommonValue)
{
    Layer(1)->SetOffset(5000, 0);
    Layer(3)->SetOffset(5000, 0);
    Run([&](CVXExplorer& dialog) {
        ClickItems(*dialog.Tree(), {"L1 ", "L2 "});
        EXPECT_EQ(Page(dialog).m_xEdit->text(), "");
        ClickItems(*dialog.Tree(), {"L2 ", "L4 "});
        // L1 and L2 differ in X, 0 against 5000, while L2 and L4 are both at 5000. The flag set by
        // the first selection must be cleared when the second one is loaded.
        EXPECT_FALSE(Page(dialog).m_mixedX);
        EXPECT_NE(Page(dialog).m_xEdit->text(), "");
        vx::test::Click(dialog, vx::IDCANCEL);
    });
}

TEST_F(LayerPages, VisibleAndEditableGoTogetherAndOnlyThisEditableLeavesOneEditable)
{
    Run([&](CVXExplorer& dialog) {
        ClickItems(*dialog.Tree(), {"L1 "});
        CVXDataLayerPropPage& page = Page(dialog);
        // Hiding the layer also makes it uneditable, and making it editable again below brings it
        // back into view.
        page.m_visibleButton->click();
        EXPECT_FALSE(page.m_editableButton->isChecked());
        page.m_editableButton->click();
        EXPECT_TRUE(page.m_visibleButton->isChecked());
        vx::test::Click(page, IDC_LAYER_ONLY_EDITABLE);
        EXPECT_TRUE(page.m_onlyThisEditable);
        vx::test::Click(dialog, vx::IDOK);
    });
    // View state 2 is that of the one editable layer; the other four end at 1.
    EXPECT_EQ(Layer(0)->GetViewState(), 2);
    for (int slot : {1, 2, 3, 4})
        EXPECT_EQ(Layer(slot)->GetViewState(), 1) << slot;
}

TEST_F(LayerPages, AChangeOfTableKindRebuildsTheTreeAndOfTableOnlyRefreshesTheNode)
{
    Run([&](CVXExplorer& dialog) {
        int populations = 0;
        // Counts how often the tree is filled again from here on.
        QObject::connect(dialog.Tree(), &CVXTreeCtrl::populated, [&] { ++populations; });
        ClickItems(*dialog.Tree(), {"L4 "});
        // This combo belongs to the data page, so it is used only up to the second apply, which
        // brings up the drill page.
        CVXToolListComboBoxBase* combo = Page(dialog).GetToolListCombo();
        combo->setCurrentIndex(combo->findData(5));
        EXPECT_TRUE(dialog.Sheet().ApplyCurrentPage());
        // Tables 0 and 5 are both aperture tables, so the layer stays in its folder and the tree
        // need not be filled again.
        EXPECT_EQ(populations, 0);
        EXPECT_EQ(Layer(3)->GetToolListNum(), 5);
        // Table 128 is a drill table. That moves the layer to another folder, so the tree has to
        // be rebuilt.
        combo->setCurrentIndex(combo->findData(128));
        EXPECT_TRUE(dialog.Sheet().ApplyCurrentPage());
        EXPECT_EQ(populations, 1);
        EXPECT_EQ(Layer(3)->GetToolListNum(), 128);
        // The layer is a hole/rout layer now, shown on the drill page.
        EXPECT_EQ(dialog.Sheet().GetShownPage()->GetTemplateId(), IDD_DRILL_LAYER_PAGE);
        vx::test::Click(dialog, vx::IDCANCEL);
    });
}

TEST_F(LayerPages, AnUntouchedLayerKeepsColoursItsIconShowsGrey)
{
    // The drill layer has pads only: its icon's trace colour is grey.
    Layer(2)->SetLineColor(5);
    Run([&](CVXExplorer& dialog) {
        ClickItems(*dialog.Tree(), {"L3 "});
        CVXDataLayerPropPage& page = Page(dialog);
        EXPECT_EQ(page.Caption(), "Drill Layer");
        // Grey stands for no single colour. The apply that follows must not write it over the
        // layer's colour 5.
        EXPECT_EQ(page.m_traceColor, kVXMixedColor);
        EXPECT_TRUE(dialog.Sheet().ApplyCurrentPage());
        EXPECT_EQ(Layer(2)->GetLineColor(), 5);
        // A colour the user picks is written.
        page.m_traceWell->Choose(MakeColorRef(255, 0, 0));
        EXPECT_TRUE(dialog.Sheet().ApplyCurrentPage());
        // Only a change away from 5 is asked for, not a certain entry number.
        EXPECT_NE(Layer(2)->GetLineColor(), 5);
        vx::test::Click(dialog, vx::IDCANCEL);
    });
}

TEST_F(LayerPages, EachButtonPostsItsCommandToTheTree)
{
    struct Case {
        const char* layer;
        int button;
        int command;
    };
    Run([&](CVXExplorer& dialog) {
        // The same button sends different commands on the two pages: New is 33331 for a data layer
        // and 33348 for a drill layer.
        for (const Case c : {Case{"L1 ", IDC_LAYER_NEW, 33331}, Case{"L1 ", IDC_LAYER_NEW_SCRATCH, 33332},
                             Case{"L1 ", IDC_LAYER_DELETE, 33328}, Case{"L1 ", IDC_LAYER_RELOAD, 33335},
                             Case{"L3 ", IDC_LAYER_BLIND_BURIED, 33346}, Case{"L3 ", IDC_LAYER_NEW, 33348},
                             Case{"L3 ", IDC_LAYER_DELETE, 33344}, Case{"L3 ", IDC_LAYER_RELOAD, 33351}}) {
            ClickItems(*dialog.Tree(), {c.layer});
            // The whole list is compared, so a button that posts twice or posts something more
            // fails too.
            EXPECT_EQ(CommandsPostedBy(dialog.Tree(), [&] { vx::test::Click(*dialog.Sheet().GetShownPage(), c.button); }),
                      std::vector<int>({c.command}))
                << c.layer << c.button;
        }
        vx::test::Click(dialog, vx::IDCANCEL);
    });
}

TEST(ColorWell, TheCustomColoursSkipTheBackgroundAndEntryFifteen)
{
    // The palette has to be filled before its entries are read.
    SetupPalette();
    const CVXColor table(COLORREF(0));
    const std::vector<COLORREF> colors = VXColorWellCustomColors(20);
    ASSERT_EQ(colors.size(), 20u);
    // Position 0 holds entry 1, because entry 0 is the background. The positions run one behind
    // the entries up to 13 and 14; then entry 15 is left out, so position 14 holds entry 16.
    EXPECT_EQ(colors[0], table.Entry(1));
    EXPECT_EQ(colors[13], table.Entry(14));
    EXPECT_EQ(colors[14], table.Entry(16));
}

} // namespace
