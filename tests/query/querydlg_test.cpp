// The Query dialog: gathering, preselection, the pane and dialog protocols, chooser mode, the
// window rectangle and the buttons that reach the view.

#include "queryfixture.h"

#include "query/querydlg.h"

#include "document/lumoradoc.h"
#include "foundation/vxprofilekeys.h"
#include "foundation/vxtyperefs.h"
#include "view/vxview.h"
#include "view/vxviewhints.h"
#include "vx/application.h"
#include "vx/frame.h"
#include "vx/profile.h"
#include "vx/resources.h"
#include "vx/test/testsupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QScreen>

#include <gtest/gtest.h>

using queryfixture::Job;
using queryfixture::PageShell;
using queryfixture::TestPage;

namespace {

// Each test gets its own job and temporary profile. The resource provider and the units dialog
// function are process-wide, so TearDown resets both.
class QueryDlg : public testing::Test {
protected:
    void SetUp() override { m_previous = vx::SetResourceProvider(&m_resources); }
    void TearDown() override
    {
        vx::SetResourceProvider(m_previous);
        // A test may install a function that captures its own locals; it must not outlive that
        // test.
        VXSetQueryUnitsDialog(nullptr);
    }

    // Marked parts on layers 3, 6 and 10 (slots 2, 5, 9); pads, traces and copies on layer 10;
    // holes and routs on layer 3's drill twin (slot 1); objects the query leaves out beside them.
    void MakeMixedJob()
    {
        // Slots count from 0 and the layer names shown in the cells from 1, so slot 9 is listed as
        // L10.
        CVXDataLayer* pads = m_job.PadLayer(9);
        // Hides tool 2 of list 0; the marked pad below that uses this tool is then left out for
        // its tool, not for its own mark.
        m_job.job->GetAperList(0)->GetTool(2)->SetInvisibility(1);
        Job::Pad(pads, 1, 1);
        // Tool 1 and a last value of 4 make this pad differ from the first one: its row shows D11
        // and 4 where the first shows D10 and 0.
        Job::Pad(pads, 2, 2, 1, queryfixture::kMarked, 4);
        Job::Pad(pads, 3, 3, 0, 0);                            // not marked
        Job::Pad(pads, 4, 4, 0, queryfixture::kMarked | 0x1); // deleted
        Job::Pad(pads, 5, 5, 0, queryfixture::kMarked | 0x2); // superseded
        Job::Pad(pads, 6, 6, 2);                               // hidden tool
        Job::Trace(pads, 0, 0, 10, 10);
        // The final 0 leaves this trace unmarked, so only the one above it is gathered from this
        // layer.
        Job::Trace(pads, 0, 0, 20, 20, 0, 0);
        // The copies get indexes 1 to 3, since index 0 is the layer's own placement. Only the
        // first is listed: the second also carries the deleted bit and the third has no mark.
        pads->AddStepAndRepeat({1'000'000, 0}, 0)->SetEditCode(queryfixture::kMarked);
        pads->AddStepAndRepeat({2'000'000, 0}, 0)->SetEditCode(queryfixture::kMarked | 0x1);
        pads->AddStepAndRepeat({3'000'000, 0}, 0);
        CVXDataLayer* drills = m_job.DrillLayer(1);
        // The same helpers as for pads and traces, but on a drill layer the query lists the
        // results as a hole and a rout.
        Job::Pad(drills, 7, 7);
        Job::Trace(drills, 0, 0, 30, 30);
        // Slot 9 reuses the pad layer made above, so one layer holds parts, pads and traces
        // together. Each part is named after its slot, and its position is kept under the same
        // number for tests that need to point at it.
        for (int slot : {9, 5, 2}) {
            CVXDataLayer* parts = slot == 9 ? pads : m_job.PartLayer(slot);
            m_partAt[slot] = Job::Part(parts, slot * 1'000'000, 0, QStringLiteral("R%1").arg(slot));
        }
        CVXDataLayer* hidden = m_job.PadLayer(7);
        // The pad on this layer is marked like the others, so the view state alone keeps it out of
        // the panes.
        hidden->SetViewState(0);
        Job::Pad(hidden, 8, 8);
    }
    // Runs the dialog with the script; a script that ends nothing gets Cancel from the driver.
    int Run(CVXQueryDlg& dialog, const std::function<void(CVXQueryDlg&)>& script)
    {
        // The script must be registered before DoModal, which returns only once the dialog has
        // ended. The cast holds because the IDD_QUERY dialog started here is a CVXQueryDlg.
        vx::test::ModalDriverSeam().Expect(IDD_QUERY, [&](QDialog& d) { script(static_cast<CVXQueryDlg&>(d)); });
        return dialog.DoModal();
    }
    static bool RadioEnabled(CVXQueryDlg& d, int id) { return d.GetDlgItem(id)->isEnabled(); }
    // The texts of one column from the top row down, so a test can compare content and order in
    // one check.
    static QStringList Cells(CVXQueryPaneBase& pane, int column)
    {
        QStringList out;
        for (int i = 0; i < pane.GetRowCount(); ++i)
            out << pane.GetRow(i)->GetCellText(column);
        return out;
    }

    Job m_job;
    // Indexed by slot; MakeMixedJob fills entries 2, 5 and 9 only.
    VXObjPos m_partAt[10];
    vx::test::TempProfile m_profile;
    vx::FolderResourceProvider m_resources{QStringLiteral(":/lumora")};
    vx::ResourceProvider* m_previous = nullptr;
};

} // namespace

TEST_F(QueryDlg, GathersMarkedObjectsFromTheLastLayerDown)
{
    MakeMixedJob();
    CVXQueryDlg dialog(m_job.job.get());
    // Gathering works without running the dialog, so the rows can be checked with no script.
    dialog.GatherRows();
    EXPECT_EQ(Cells(dialog.Pane(QUERYPANE_PARTS), 1), (QStringList{"L10", "L6", "L3"}));
    EXPECT_EQ(Cells(dialog.Pane(QUERYPANE_PARTS), 5), (QStringList{"R9", "R5", "R2"}));
    // Both pads of slot 9 come first in the order they were added, then the hole of slot 1. The
    // unmarked, deleted, superseded and hidden pads are absent.
    EXPECT_EQ(Cells(dialog.Pane(QUERYPANE_PADS), 1), (QStringList{"L10", "L10", "L2"}));
    EXPECT_EQ(Cells(dialog.Pane(QUERYPANE_PADS), 4), (QStringList{"0", "4", "0"}));
    EXPECT_EQ(Cells(dialog.Pane(QUERYPANE_PADS), 2), (QStringList{"D10", "D11", "T1"}));
    EXPECT_EQ(Cells(dialog.Pane(QUERYPANE_TRACES), 1), (QStringList{"L10", "L2"}));
    EXPECT_EQ(Cells(dialog.Pane(QUERYPANE_PANELS), 2), (QStringList{" 1.00000"}));
    // Pane returns the common base, which knows nothing of row kinds. The cast is right only while
    // the node type matches the pane index.
    auto& pads = static_cast<CVXQueryListPropsFrame<CVXQueryPadNode>&>(dialog.Pane(QUERYPANE_PADS));
    EXPECT_EQ(pads.GetTypedRow(0)->GetKind(), CVXQueryPadNode::Pad);
    EXPECT_EQ(pads.GetTypedRow(2)->GetKind(), CVXQueryPadNode::Hole);
    auto& traces = static_cast<CVXQueryListPropsFrame<CVXQueryTraceNode>&>(dialog.Pane(QUERYPANE_TRACES));
    EXPECT_EQ(traces.GetTypedRow(1)->GetKind(), CVXQueryTraceNode::Rout);
    // The row of a rout must also hand out a rout reference, since edits go through what MakeRef
    // returns.
    EXPECT_TRUE(dynamic_cast<CVXRoutRef*>(traces.GetTypedRow(1)->MakeRef().get()));
    // Row numbers run on across layers and do not start again at L2.
    EXPECT_EQ(Cells(dialog.Pane(QUERYPANE_PADS), 0), (QStringList{"1", "2", "3"}));
}

// Which pane opens, on which row.
TEST_F(QueryDlg, PreselectionAndPaneChoice)
{
    MakeMixedJob();
    // The -1 values would remain if the script never ran, and no expectation below accepts them.
    struct Seen {
        int pane = -1;
        int row = -1;
    };
    const auto open = [&](CVXQueryDlg& dialog) {
        Seen seen;
        Run(dialog, [&](CVXQueryDlg& d) {
            seen.pane = d.GetCurrentPane();
            seen.row = d.Pane(seen.pane).GetChosenRow();
            // Indexed by pane number, so the order of these ids must follow the QUERYPANE values.
            const int radio[] = {IDC_QUERY_PARTS, IDC_QUERY_PADS, IDC_QUERY_TRACES, IDC_QUERY_PANELS};
            EXPECT_EQ(d.IsDlgButtonChecked(radio[seen.pane]), 1);
            vx::test::Click(d, vx::IDCANCEL);
        });
        return seen;
    };
    // A marked part on layer 6 between parts on layers 10 and 3.
    CVXDataLayer* layer6 = m_job.job->GetNthDataLayer(5);
    CVXPartRef part(layer6);
    part.SetCurrent(m_partAt[5].chunk, m_partAt[5].slot);
    CVXQueryDlg onPart(m_job.job.get(), &part);
    Seen s = open(onPart);
    EXPECT_EQ(s.pane, QUERYPANE_PARTS);
    // The parts are listed as L10, L6, L3, so the one on layer 6 is row 1. A result of 0 would
    // mean that the cursor object was ignored.
    EXPECT_EQ(s.row, 1);

    // An unmarked object: the whole job, first pane with rows.
    CVXDataLayer* pads = m_job.job->GetNthDataLayer(9);
    CVXAperturePadRef unmarked(pads);
    // Slot 2 of chunk 0 is the third pad added to this layer, the one at 3,3 without a mark.
    unmarked.SetCurrent(0, 2);
    CVXQueryDlg plain(m_job.job.get(), &unmarked);
    s = open(plain);
    // Parts has rows too, yet Pads/Holes is expected: the search for a pane with rows does not
    // start at Parts.
    EXPECT_EQ(s.pane, QUERYPANE_PADS);
    EXPECT_EQ(s.row, 0);

    // A trace at the cursor.
    CVXTraceRef trace(&(*pads->Lines().GetChunk(0))[0], pads);
    CVXQueryDlg onTrace(m_job.job.get(), &trace);
    s = open(onTrace);
    EXPECT_EQ(s.pane, QUERYPANE_TRACES);

    // A copy at the cursor that is not in the list: Panels, row 0.
    CVXQueryDlg onCopy(m_job.job.get(), pads->GetNthStepAndRepeat(3));
    // Index 3 is the copy without a mark. The pane still follows the kind of object at the cursor,
    // and the row falls back to the first.
    s = open(onCopy);
    EXPECT_EQ(s.pane, QUERYPANE_PANELS);
    EXPECT_EQ(s.row, 0);
}

TEST_F(QueryDlg, NothingMarkedShowsTheEmptyPanelsPaneWithEveryPaneDisabled)
{
    // The job's only object has no mark, so no pane gets a row.
    Job::Pad(m_job.PadLayer(0), 1, 1, 0, 0);
    CVXQueryDlg dialog(m_job.job.get());
    const int result = Run(dialog, [&](CVXQueryDlg& d) {
        EXPECT_EQ(d.GetCurrentPane(), QUERYPANE_PANELS);
        for (int id : {IDC_QUERY_PADS, IDC_QUERY_TRACES, IDC_QUERY_PARTS, IDC_QUERY_PANELS})
            EXPECT_FALSE(RadioEnabled(d, id)) << id;
        // OK must still end the dialog when there is nothing to edit or apply.
        vx::test::Click(d, vx::IDOK);
    });
    EXPECT_EQ(result, vx::IDOK);
}

TEST_F(QueryDlg, ApplyAsksEveryPaneAndRedrawsOnlyWhenAllAgree)
{
    // The shell must exist before the dialog is opened, because the casts below need the panes'
    // current pages to be TestPage objects.
    PageShell shell;
    MakeMixedJob();
    CVXQueryDlg dialog(m_job.job.get());
    Run(dialog, [&](CVXQueryDlg& d) {
        auto* padsPage = dynamic_cast<TestPage*>(d.Pane(QUERYPANE_PADS).CurrentPage());
        auto* tracesPage = dynamic_cast<TestPage*>(d.Pane(QUERYPANE_TRACES).CurrentPage());
        // A failed ASSERT leaves only the script, not the test; the driver then cancels the
        // dialog.
        ASSERT_TRUE(padsPage && tracesPage);
        padsPage->refuse = true;
        // Opening the dialog may already have initialised the page, so the checks compare with
        // this count instead of a fixed number.
        const int inits = tracesPage->inits;
        vx::test::Click(d, IDC_QUERY_APPLY);
        EXPECT_EQ(padsPage->applies, 1);
        // Traces is asked although Pads/Holes has refused: one refusal does not cut the round
        // short.
        EXPECT_EQ(tracesPage->applies, 1);
        EXPECT_EQ(tracesPage->inits, inits); // no redraw

        // The shown page keeps its values: the radio button goes back to Pads/Holes.
        vx::test::Click(d, IDC_QUERY_TRACES);
        EXPECT_EQ(d.GetCurrentPane(), QUERYPANE_PADS);
        EXPECT_EQ(d.IsDlgButtonChecked(IDC_QUERY_PADS), 1);
        EXPECT_EQ(d.IsDlgButtonChecked(IDC_QUERY_TRACES), 0);
        // OK stays open too.
        vx::test::Click(d, vx::IDOK);
        EXPECT_FALSE(d.IsEnded());

        padsPage->refuse = false;
        vx::test::Click(d, IDC_QUERY_APPLY);
        // Exactly one more initialisation: a single redraw once all panes agree.
        EXPECT_EQ(tracesPage->inits, inits + 1);
        vx::test::Click(d, IDC_QUERY_TRACES);
        EXPECT_EQ(d.GetCurrentPane(), QUERYPANE_TRACES);
        vx::test::Click(d, vx::IDCANCEL);
    });
}

TEST_F(QueryDlg, CancelWritesBackThroughAnOffsetOnlyPlacementAndBrowsingChangesNothing)
{
    CVXDataLayer* layer = m_job.PadLayer(0);
    // The offset separates stored from shown coordinates: a pad stored at x 500'000 is listed at
    // 1.50000.
    layer->SetOffset(1'000'000, 0);
    const VXObjPos at = Job::Pad(layer, 500'000, 0);
    Job::Pad(layer, 600'000, 0);
    // Building the job sets these flags itself, so they are cleared here for the checks after
    // browsing to mean anything.
    m_job.job->ClearChangeFlag();
    layer->ClearModified();

    CVXQueryDlg browse(m_job.job.get());
    EXPECT_EQ(Run(browse, [&](CVXQueryDlg& d) {
                  auto& pane = d.Pane(QUERYPANE_PADS);
                  // Moving to the second row shows another object and leaves the first. Neither
                  // step may count as an edit, even though Cancel then runs its restore.
                  pane.List()->selectionModel()->setCurrentIndex(
                      pane.List()->model()->index(1, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
                  vx::test::Click(d, vx::IDCANCEL);
              }),
              vx::IDCANCEL);
    EXPECT_FALSE(m_job.job->IsChanged());
    EXPECT_FALSE(layer->IsModified());

    CVXQueryDlg edit(m_job.job.get());
    Run(edit, [&](CVXQueryDlg& d) {
        CVXQuerySortNode* row = d.Pane(QUERYPANE_PADS).GetRow(0);
        EXPECT_EQ(row->GetCellText(5), " 1.50000");
        std::unique_ptr<CVXDrawRef> ref = row->MakeRef();
        // Edits the pad directly through its reference, without Apply, so Cancel has to undo a
        // change that is already in the job.
        static_cast<CVXPointRef*>(ref.get())->SetX(3'000'000);
        vx::test::Click(d, vx::IDCANCEL);
    });
    // Reads the stored record, which must be back at 500'000. A restore that mixed up stored and
    // shown coordinates would leave 1'500'000 or another value here.
    EXPECT_EQ((*layer->Points().GetChunk(at.chunk))[at.slot].x0, 500'000);
}

TEST_F(QueryDlg, OkKeepsEditsAndAcceptTakesThemAsTheRestorePoint)
{
    CVXDataLayer* layer = m_job.PadLayer(0);
    const VXObjPos at = Job::Pad(layer, 0, 0);
    CVXQueryDlg dialog(m_job.job.get());
    Run(dialog, [&](CVXQueryDlg& d) {
        std::unique_ptr<CVXDrawRef> ref = d.Pane(QUERYPANE_PADS).GetRow(0)->MakeRef();
        // The pad starts at x 0. It is set to 7 and applied, then set to 9 and cancelled: Cancel
        // returns to the state at the last Apply, so 7 remains and not 0.
        static_cast<CVXPointRef*>(ref.get())->SetX(7);
        vx::test::Click(d, IDC_QUERY_APPLY);
        static_cast<CVXPointRef*>(ref.get())->SetX(9);
        vx::test::Click(d, vx::IDCANCEL);
    });
    EXPECT_EQ((*layer->Points().GetChunk(at.chunk))[at.slot].x0, 7);
}

TEST_F(QueryDlg, ChooserModeMovesTheCallersIteratorToTheChosenLine)
{
    PageShell shell;
    CVXDataLayer* layer = m_job.PadLayer(0);
    // The start x of each line equals its index, so the line that was chosen can be read off the
    // iterator later.
    for (int i = 0; i < 3; ++i)
        Job::Trace(layer, i, 0, i, 1'000'000, 0, 0); // marks do not matter here
    CVXLineRef iterator(layer, 0, 1, 0, 1, 0);
    iterator.GoBeforeFirst();
    CVXQueryDlg dialog(m_job.job.get(), QStringLiteral("Pick a Line"), &iterator);
    const int result = Run(dialog, [&](CVXQueryDlg& d) {
        EXPECT_EQ(d.windowTitle(), "Pick a Line");
        EXPECT_EQ(d.GetCurrentPane(), QUERYPANE_TRACES);
        auto& pane = d.Pane(QUERYPANE_TRACES);
        // All three unmarked lines are listed: in this mode the rows come from the caller's
        // iterator, not from marks.
        ASSERT_EQ(pane.GetRowCount(), 3);
        pane.List()->selectionModel()->setCurrentIndex(pane.List()->model()->index(1, 0),
                                                       QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        dynamic_cast<TestPage*>(pane.CurrentPage())->fromEnd = false; // the To end
        vx::test::Click(d, vx::IDOK);
    });
    ASSERT_EQ(result, vx::IDOK);
    // The chosen row is applied to the iterator only by this call, after the dialog has ended. The
    // result is 1 with the To end picked above, and the iterator stands on the second line.
    EXPECT_EQ(dialog.SeekToChosen(&iterator), 1);
    EXPECT_EQ(iterator.GetXStart(), 1);

    // OK on another pane keeps no line: the walk ends after the last object.
    CVXQueryDlg other(m_job.job.get(), QString(), &iterator);
    iterator.GoBeforeFirst();
    Run(other, [&](CVXQueryDlg& d) {
        // The test enables the button itself before it switches, so it does not depend on the
        // chooser offering that pane.
        d.GetDlgItem(IDC_QUERY_PADS)->setEnabled(true);
        d.SwitchPane(QUERYPANE_PADS);
        vx::test::Click(d, vx::IDOK);
    });
    // A result of 0 and an iterator without a current object tell the caller that no line was
    // picked, even though the dialog ended with OK.
    EXPECT_EQ(other.SeekToChosen(&iterator), 0);
    EXPECT_FALSE(iterator.HasCurrent());

    // A point iterator gives no rows; the Pads/Holes pane opens empty.
    CVXPointRef points(layer, 0, 1, 0, 1, 0);
    CVXQueryDlg pointChooser(m_job.job.get(), QString(), &points);
    Run(pointChooser, [&](CVXQueryDlg& d) {
        // The opening pane follows the type of the iterator: the line iterator opened Traces, this
        // one opens Pads/Holes.
        EXPECT_EQ(d.GetCurrentPane(), QUERYPANE_PADS);
        EXPECT_EQ(d.Pane(QUERYPANE_PADS).GetRowCount(), 0);
        vx::test::Click(d, vx::IDCANCEL);
    });
}

TEST_F(QueryDlg, WindowRectangleFromTheProfile)
{
    Job::Pad(m_job.PadLayer(0), 1, 1);
    // Opens the dialog once, notes its rectangle while it is shown and closes it with OK. The
    // calls share one profile, so each case below writes its own values first.
    const auto openSize = [&] {
        QRect seen;
        CVXQueryDlg dialog(m_job.job.get());
        Run(dialog, [&](CVXQueryDlg& d) {
            seen = d.geometry();
            vx::test::Click(d, vx::IDOK);
        });
        return seen;
    };
    EXPECT_EQ(openSize().size(), QSize(1000, 470)); // never saved
    EXPECT_EQ(LoadWindowRect(QStringLiteral("QUERY")).size(), QSize(1000, 470));

    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Placed from the screen's own corner, so the rectangle fits whatever the origin of the
    // primary screen is, provided the screen is large enough.
    const QRect inside(screen.topLeft() + QPoint(10, 20), QSize(1100, 400));
    SaveWindowRect(QStringLiteral("QUERY"), inside);
    EXPECT_EQ(openSize(), inside);

    // Damaged values: the default size.
    vx::AppProfile().WriteProfileString(SettingsSection(), QStringLiteral("QUERY\\RIGHT"), QStringLiteral("far"));
    // Only the right edge is unreadable and the other values are still good, yet the whole
    // rectangle is dropped.
    EXPECT_EQ(openSize().size(), QSize(1000, 470));
    SaveWindowRect(QStringLiteral("QUERY"), QRect(0, 0, 90'000, 300));
    // The values can be read here, but a width of 90'000 is out of range, so the valid height of
    // 300 is not used either.
    EXPECT_EQ(openSize().size(), QSize(1000, 470));
    // A rectangle on no screen keeps its size only.
    SaveWindowRect(QStringLiteral("QUERY"), QRect(screen.right() + 5000, 0, 1040, 420));
    const QRect off = openSize();
    EXPECT_EQ(off.size(), QSize(1040, 420));
    // The rectangle was saved 5000 beyond the right edge. The dialog must come back to where it
    // can be reached.
    EXPECT_TRUE(screen.intersects(off));
}

TEST_F(QueryDlg, UnitsComeFromTheUnitsDialogAndRedrawTheCells)
{
    Job::Pad(m_job.PadLayer(0), 25'400, 0);
    std::vector<std::pair<int, int>> asked;
    // Stands in for the units dialog: it receives the current unit and the number of units and
    // returns the choice, here 2.
    VXSetQueryUnitsDialog([&](int current, int count) {
        asked.emplace_back(current, count);
        return 2;
    });
    CVXQueryDlg dialog(m_job.job.get());
    Run(dialog, [&](CVXQueryDlg& d) {
        vx::test::Click(d, IDC_QUERY_UNITS);
        // 25'400 is 0.0254 in unit 1, where 1'000'000 shows as 1.00000. The cell reads 1.00000
        // only if the row was formatted again in unit 2.
        EXPECT_EQ(d.Pane(QUERYPANE_PADS).GetRow(0)->GetCellText(5), " 1.00000");
        vx::test::Click(d, vx::IDCANCEL);
    });
    // Asked exactly once, with unit 1 current and three to choose from.
    EXPECT_EQ(asked, (std::vector<std::pair<int, int>>{{1, 3}}));
    EXPECT_EQ(m_job.job->GetDisplayUnits(), 2); // a display setting: kept after Cancel
}

TEST_F(QueryDlg, SuppressRedrawKeepsTheLocationWhileChoosingRows)
{
    CVXDataLayer* layer = m_job.PadLayer(0);
    Job::Pad(layer, 1'000'000, 0);
    Job::Pad(layer, 2'000'000, 0);
    CVXQueryDlg dialog(m_job.job.get());
    Run(dialog, [&](CVXQueryDlg& d) {
        auto& pane = d.Pane(QUERYPANE_PADS);
        // Showing the dialog already moves the job's location to the first row, which gives the
        // later check a known starting point.
        EXPECT_EQ(m_job.job->GetCurrentLocation(), (CVXPoint{1'000'000, 0})); // shown: row 0
        vx::test::Click(d, IDC_QUERY_SUPPRESS_REDRAW);
        EXPECT_TRUE(pane.IsRedrawSuppressed());
        pane.List()->selectionModel()->setCurrentIndex(pane.List()->model()->index(1, 0),
                                                       QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        // The choice of row still follows the list; suppression holds back only the location.
        EXPECT_EQ(pane.GetChosenRow(), 1);
        EXPECT_EQ(m_job.job->GetCurrentLocation(), (CVXPoint{1'000'000, 0}));
        vx::test::Click(d, vx::IDCANCEL);
    });
}

// The view the rows centre is the job's active view; its next picture is kept.
TEST_F(QueryDlg, CenterDisplayCentresTheActiveView)
{
    // Lets the test name the active view. The pointer stays null until the view has been set up.
    struct ActiveView : VXDefaultAppServices {
        QObject* GetActiveView() override { return view; }
        QObject* view = nullptr;
    } services;
    // Process-wide, and it points to a local, so the previous services must be put back before the
    // test returns.
    IVXAppServices* previous = VXSetProcessAppServices(&services);
    {
        CLumoraDoc doc;
        // The document is a local object, so it must not delete itself when its last view is
        // removed below.
        doc.SetAutoDelete(false);
        CVXDataLayer* layer = doc.GetJob().GetNthDataLayer(0);
        doc.GetJob().GetAperList(0)->AppendNewTool()->ReInit(0, 100'000, 0, 10);
        // The pads use tool 0 of this list, so the tool is appended and the list assigned before
        // they are placed.
        layer->SetAperListNum(0);
        Job::Pad(layer, 0, 0);
        Job::Pad(layer, 10'000'000, 10'000'000);
        Job::Pad(layer, 40'000'000, 30'000'000);
        CVXView view;
        view.resize(400, 300);
        doc.AddView(&view);
        view.show();
        view.OnInitialUpdate();
        services.view = &view;
        // The rectangle has the same 4:3 shape as the window, so a pixel covers about 10'000 units
        // and the tolerance of 100'000 below is about ten pixels. The pad at 10'000'000 starts
        // outside the picture, so the centre really has to move.
        view.OnUpdate(nullptr, VIEWHINT_ZOOM_TO_RECT, CVXRect(0, 0, 4'000'000, 3'000'000));
        // Draws once now, so that the flag checked after the click comes from centring and not
        // from the zoom.
        view.DrawNow();
        CVXQueryDlg dialog(&doc.GetJob());
        Run(dialog, [&](CVXQueryDlg& d) {
            auto& pane = d.Pane(QUERYPANE_PADS);
            pane.List()->selectionModel()->setCurrentIndex(pane.List()->model()->index(1, 0),
                                                           QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            vx::test::Click(d, IDC_QUERY_CENTER);
            EXPECT_TRUE(view.GetCacheNextDraw());
            view.DrawNow();
            // The request covers a single picture: drawing it uses the flag up.
            EXPECT_FALSE(view.GetCacheNextDraw());
            CVXRect visible;
            ASSERT_TRUE(view.GetVisibleRect(&visible));
            const CVXPoint centre = visible.CenterPoint();
            EXPECT_NEAR(centre.x, 10'000'000, 100'000);
            EXPECT_NEAR(centre.y, 10'000'000, 100'000);
            vx::test::Click(d, vx::IDCANCEL);
        });
        // The view is destroyed before the document, which must not be left holding a pointer to
        // it.
        doc.RemoveView(&view);
    }
    VXSetProcessAppServices(previous);
}

TEST_F(QueryDlg, ZoomButtonsSendTheViewZoomCommandsToTheMainWindow)
{
    struct Frame : vx::MDIFrameWnd {
        bool OnCommand(uintptr_t wParam, intptr_t) override
        {
            // The command id is in the low 16 bits of wParam; the rest is cut off so that the ids
            // compare as plain numbers.
            ids.push_back(uint32_t(wParam & 0xFFFF));
            return true;
        }
        std::vector<uint32_t> ids;
    };
    vx::Application app;
    // The guarded pointer turns null if the frame is deleted elsewhere, which the check after the
    // dialog would catch.
    QPointer<Frame> frame = new Frame;
    app.SetMainWnd(frame);
    Job::Pad(m_job.PadLayer(0), 1, 1);
    CVXQueryDlg dialog(m_job.job.get());
    Run(dialog, [&](CVXQueryDlg& d) {
        vx::test::Click(d, IDC_QUERY_ZOOM_IN);
        vx::test::Click(d, IDC_QUERY_ZOOM_OUT);
        vx::test::Click(d, vx::IDCANCEL);
    });
    ASSERT_TRUE(frame);
    // One command for each click, in click order, and nothing for Cancel.
    EXPECT_EQ(frame->ids, (std::vector<uint32_t>{32783, 32784}));
    delete frame.data();
}
