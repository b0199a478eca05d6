// Show/Hide Layers: the rows, what counts as a change, Apply Now and Close, the redraw and
// modified decisions, the selection buttons.

#include "explorer/vxshowhidelayersdlg.h"

#include "explorerfixture.h"

#include "vxdb/vxappservices.h"
#include "vxdb/vxrecordingdocument.h"

#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace explorertest;

namespace {

// Opens the Show/Hide Layers dialog on a job with three layers, in slots 7, 8 and 20 with view
// states 0, 0 and 2, and checks what its buttons do to the layers and the document. SetUp installs
// services whose active job is this one, which is how the dialog finds its layers. Run queues a
// script and opens the dialog modally; the script clicks and checks while the dialog is up, and
// the checks after Run look at the job and the recording document. WhatCountsAsAChange does
// without Run and drives a modeless dialog directly.
class ShowHideLayers : public ExplorerTest {
protected:
    void SetUp() override
    {
        ExplorerTest::SetUp();
        job = std::make_unique<CVXJob>(&document);
        AddLayer(*job, {.slot = 7, .toolList = 0, .viewState = 0});
        AddLayer(*job, {.slot = 8, .toolList = 0, .viewState = 0});
        AddLayer(*job, {.slot = 20, .toolList = 0, .viewState = 2});
        services.job = job.get();
        previous = VXSetProcessAppServices(&services);
    }
    void TearDown() override
    {
        // The fixture's members are destroyed after this, so the process must stop pointing at
        // services first.
        VXSetProcessAppServices(previous);
        EXPECT_TRUE(vx::test::ModalDriverSeam().AllScriptsUsed());
        ExplorerTest::TearDown();
    }
    int Run(std::function<void(CVXShowHideLayersDlg&)> script)
    {
        // The script has to be queued before DoModal, which hands it the open dialog; each script
        // here ends with a click on IDOK or IDCANCEL to close it.
        vx::test::ModalDriverSeam().Expect<CVXShowHideLayersDlg>(std::move(script));
        CVXShowHideLayersDlg dialog;
        return dialog.DoModal();
    }
    static void SelectRows(CVXShowHideLayersDlg& dialog, std::initializer_list<int> rows)
    {
        for (int r : rows)
            dialog.List()->topLevelItem(r)->setSelected(true);
    }
    static QStringList Column(const CVXShowHideLayersDlg& dialog, int c)
    {
        QStringList texts;
        for (int r = 0; r < dialog.List()->topLevelItemCount(); ++r)
            texts << dialog.List()->topLevelItem(r)->text(c);
        return texts;
    }

    VXRecordingDocument document;
    // Declared after document, whose address the job is given, so that the job is destroyed first.
    std::unique_ptr<CVXJob> job;
    JobServices services;
    IVXAppServices* previous = nullptr;
};

TEST_F(ShowHideLayers, RowsShowTheSlotPlusOneTheStateAndTheSourceFile)
{
    Run([&](CVXShowHideLayersDlg& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Show/Hide Layers");
        // Slots 7, 8 and 20 read 8, 9 and 21, padded to three characters; states 0 and 2 read Hide
        // and Edit.
        EXPECT_EQ(Column(dialog, 0), QStringList({"  8", "  9", " 21"}));
        EXPECT_EQ(Column(dialog, 1), QStringList({"Hide", "Hide", "Edit"}));
        EXPECT_EQ(dialog.m_rowCount, 3);
        vx::test::Click(dialog, vx::IDCANCEL);
    });
    EXPECT_TRUE(document.hints.empty());
}

TEST_F(ShowHideLayers, ApplyNowSetsTheRowsRelabelsCancelAndCloseRedraws)
{
    const int result = Run([&](CVXShowHideLayersDlg& dialog) {
        SelectRows(dialog, {0, 1});
        vx::test::Click(dialog, IDC_SHOWHIDE_VIEW);
        vx::test::Click(dialog, IDC_SHOWHIDE_APPLY_NOW);
        EXPECT_EQ(Column(dialog, 1), QStringList({"View", "View", "Edit"}));
        EXPECT_EQ(dialog.GetDlgItemText(vx::IDCANCEL), "Close");
        EXPECT_TRUE(document.modified);
        EXPECT_TRUE(document.hints.empty()); // the views wait for the dialog to close
        vx::test::Click(dialog, vx::IDCANCEL);
    });
    EXPECT_EQ(result, vx::IDCANCEL);
    EXPECT_EQ(job->GetNthDataLayer(7)->GetViewState(), 1);
    // Two layers changed, yet closing gives a single redraw hint, and leaving through Cancel does
    // not undo what Apply Now has set.
    EXPECT_EQ(document.hints, std::vector<int>({2}));
}

TEST_F(ShowHideLayers, OkWithoutAChangeNeitherRedrawsNorMarksModified)
{
    Run([&](CVXShowHideLayersDlg& dialog) {
        // Row 2 is slot 20, already in state 2, so choosing Edit leaves it as it was.
        SelectRows(dialog, {2});
        vx::test::Click(dialog, IDC_SHOWHIDE_EDIT);
        vx::test::Click(dialog, vx::IDOK);
    });
    EXPECT_FALSE(document.modified);
    EXPECT_TRUE(document.hints.empty());
}

TEST_F(ShowHideLayers, WhatCountsAsAChange)
{
    struct Case {
        int before, chosen;
        bool changed;
    };
    // A change is a state that differs from the one before: 1 to 2 counts, 2 to 2 does not.
    for (const Case c : {Case{0, 0, false}, Case{1, 0, true}, Case{0, 1, true}, Case{2, 1, true},
                         Case{1, 1, false}, Case{1, 2, true}, Case{2, 2, false}}) {
        job->GetNthDataLayer(7)->SetViewState(c.before);
        // A new dialog for each case starts with nothing selected, so row 0, slot 7, is the one
        // layer the choice reaches.
        CVXShowHideLayersDlg dialog;
        dialog.Create(nullptr);
        dialog.FillLayerList(job.get());
        SelectRows(dialog, {0});
        // The choice goes into the member and from there to the controls through
        // UpdateData(false), in place of a click.
        dialog.m_state = c.chosen;
        dialog.UpdateData(false);
        EXPECT_EQ(dialog.ApplyToSelectedLayers(job.get(), &document), c.changed) << c.before << "->" << c.chosen;
        EXPECT_EQ(job->GetNthDataLayer(7)->GetViewState(), c.chosen);
    }
}

TEST_F(ShowHideLayers, SelectionButtonsAndInvertTwice)
{
    Run([&](CVXShowHideLayersDlg& dialog) {
        SelectRows(dialog, {1});
        // With row 1 of three selected, inverting selects rows 0 and 2; a second invert must lead
        // back to row 1 alone.
        vx::test::Click(dialog, IDC_SHOWHIDE_INVERT);
        EXPECT_EQ(dialog.List()->selectedItems().size(), 2);
        EXPECT_FALSE(dialog.List()->topLevelItem(1)->isSelected());
        vx::test::Click(dialog, IDC_SHOWHIDE_INVERT);
        EXPECT_EQ(dialog.List()->selectedItems(), QList<QTreeWidgetItem*>({dialog.List()->topLevelItem(1)}));
        vx::test::Click(dialog, IDC_SHOWHIDE_SELECT_ALL);
        EXPECT_EQ(dialog.List()->selectedItems().size(), 3);
        vx::test::Click(dialog, IDC_SHOWHIDE_CLEAR);
        EXPECT_TRUE(dialog.List()->selectedItems().isEmpty());
        vx::test::Click(dialog, vx::IDOK);
    });
}

TEST_F(ShowHideLayers, ABusyJobListsNothing)
{
    // Raised before the dialog opens, because the list is filled on opening; Apply Now and OK then
    // have no rows to work on.
    job->RaiseBusy();
    Run([&](CVXShowHideLayersDlg& dialog) {
        EXPECT_EQ(dialog.List()->topLevelItemCount(), 0);
        vx::test::Click(dialog, IDC_SHOWHIDE_APPLY_NOW);
        vx::test::Click(dialog, vx::IDOK);
    });
    job->LowerBusy();
    EXPECT_TRUE(document.hints.empty());
}

} // namespace
