// The document shell's Query dialog: picking a line object for the document, and the forms of
// the Query command.

#include "appdocshell.h"

#include "foundation/vxtyperefs.h"
#include "query/querydlg.h"
#include "vx/test/testsupport.h"

#include "vxdb/vxdrawref.h"
#include "vxdb/vxjob.h"

#include <gtest/gtest.h>

namespace {

// Three vertical traces at x = 0, 1, 2 nm, and a marked copy of their layer.
CVXDataLayer* Traces(CVXJob& job)
{
    job.GetAperList(0)->AppendNewTool()->ReInit(0, 100'000, 0, 10);
    CVXDataLayer* layer = job.GetNthDataLayer(0);
    layer->SetAperListNum(0);
    for (int i = 0; i < 3; ++i)
        layer->AppendLine(CVXLineObj::MakeSegment(i, 0, i, 1'000'000, 0));
    layer->AddStepAndRepeat({5'000'000, 0}, 0)->SetEditCode(0x10);
    job.UpdateLastUsed();
    return layer;
}

} // namespace

TEST(QueryDocShell, PickingALineLeavesTheCallersReferenceOnIt)
{
    CVXJob job;
    CVXDataLayer* layer = Traces(job);
    CLumoraDocShell shell(nullptr);
    CVXLineRef ref(layer, 0, 1, 0, 1, 0);

    ref.GoBeforeFirst();
    vx::test::ModalDriverSeam().Expect(IDD_QUERY, [](QDialog& d) {
        auto& query = static_cast<CVXQueryDlg&>(d);
        EXPECT_EQ(query.GetCurrentPane(), QUERYPANE_TRACES);
        query.Pane(QUERYPANE_TRACES).List()->selectRow(2);
        vx::test::Click(d, vx::IDOK);
    });
    EXPECT_EQ(shell.RunQueryDialog(&job, &ref, nullptr), 0); // no page: the From end
    ASSERT_TRUE(ref.HasCurrent());
    EXPECT_EQ(ref.GetXStart(), 2);

    ref.GoBeforeFirst();
    vx::test::ModalDriverSeam().Expect(IDD_QUERY, [](QDialog& d) { vx::test::Click(d, vx::IDCANCEL); });
    EXPECT_EQ(shell.RunQueryDialog(&job, &ref, nullptr), -1);
}

TEST(QueryDocShell, TheQueryCommandsFormsOpenOnWhatWasFound)
{
    CVXJob job;
    CVXDataLayer* layer = Traces(job);
    CLumoraDocShell shell(nullptr);
    int pane = -1;
    const auto seePane = [&](QDialog& d) {
        pane = static_cast<CVXQueryDlg&>(d).GetCurrentPane();
        vx::test::Click(d, vx::IDOK);
    };
    vx::test::ModalDriverSeam().Expect(IDD_QUERY, seePane);
    EXPECT_EQ(shell.RunQueryDialogOnCopy(&job, layer->GetNthStepAndRepeat(1), nullptr), vx::IDOK);
    EXPECT_EQ(pane, QUERYPANE_PANELS);

    // Nothing marked but the copy: the object form of an unmarked trace opens on the whole job.
    CVXTraceRef trace(&(*layer->Lines().GetChunk(0))[1], layer);
    vx::test::ModalDriverSeam().Expect(IDD_QUERY, seePane);
    EXPECT_EQ(shell.RunQueryDialogOnObject(&job, &trace, nullptr), vx::IDOK);
    EXPECT_EQ(pane, QUERYPANE_PANELS);
    EXPECT_EQ(shell.RunQueryDialogOnObject(nullptr, &trace, nullptr), -1);
}

// While the program's shell is installed the Query dialog's Units... asks the Units dialog of the
// dynamic dialogs (its template 501); without the shell the units stay.
TEST(QueryDocShell, UnitsAskTheDynamicDialogsUnitsDialog)
{
    EXPECT_EQ(VXQueryGetUnits(1, 3), 1);
    {
        CLumoraDocShell shell(nullptr);
        vx::test::ModalDriverSeam().Expect(501, [](QDialog& d) {
            vx::test::Click(d, 10011); // millimetres
            vx::test::Click(d, vx::IDOK);
        });
        EXPECT_EQ(VXQueryGetUnits(0, 3), 1);
        EXPECT_TRUE(vx::test::ModalDriverSeam().AllScriptsUsed());
    }
    EXPECT_EQ(VXQueryGetUnits(2, 3), 2);
}
