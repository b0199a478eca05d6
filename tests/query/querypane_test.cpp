// The query pane: sorting, the chosen row and its page, keys routed to the list, widths.

#include "queryfixture.h"

#include "query/querypane.h"

#include "foundation/vxprofilekeys.h"
#include "vx/profile.h"
#include "vx/resources.h"
#include "vx/test/testsupport.h"

#include "vxdb/vxsynth.h"

#include <QApplication>
#include <QHeaderView>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using queryfixture::Job;
using queryfixture::PageShell;
using queryfixture::TestPage;

namespace {

using PadPane = CVXQueryListPropsFrame<CVXQueryPadNode>;

// Swaps in a resource provider for the length of one test and puts the former one back afterwards.
// Rows point into the layers of m_job, which is a member and so outlives the panes that the tests
// make as locals.
class QueryPane : public testing::Test {
protected:
    void SetUp() override { m_previous = vx::SetResourceProvider(&m_resources); }
    void TearDown() override { vx::SetResourceProvider(m_previous); }

    // Pads at x = 0, 1, 2 ... mm with the nets given, on layer slot 0.
    void AddPads(PadPane& pane, const std::vector<int>& nets, const std::vector<int>& xs = {})
    {
        CVXDataLayer* layer = m_job.PadLayer(0);
        for (size_t i = 0; i < nets.size(); ++i) {
            // Without explicit positions the row number is the x in millimetres, so nets {3, 2, 1}
            // give pads at 0, 1 and 2 mm.
            const int x = xs.empty() ? int(i) : xs[i];
            const VXObjPos at = Job::Pad(layer, x * 1'000'000, 0, 0, queryfixture::kMarked, nets[i]);
            pane.AddRow(CVXQueryPadNode({layer, layer->GetNthStepAndRepeat(0), at.chunk, at.slot}, CVXQueryPadNode::Pad));
        }
    }
    // The gather indices (column 0 texts) in list order.
    static QStringList Order(const CVXQueryPaneBase& pane)
    {
        QStringList out;
        for (int i = 0; i < pane.GetRowCount(); ++i)
            out << pane.GetRow(i)->GetCellText(0);
        return out;
    }

    Job m_job;
    // Panes keep their column widths in the profile, so each test gets a fresh one and does not
    // see widths left by another.
    vx::test::TempProfile m_profile;
    vx::FolderResourceProvider m_resources{QStringLiteral(":/lumora")};
    vx::ResourceProvider* m_previous = nullptr;
};

// Gives null when the pane shows no page or one of another class, so callers assert on the result
// before they use it.
TestPage* PageOf(const CVXQueryPaneBase& pane)
{
    return dynamic_cast<TestPage*>(pane.CurrentPage());
}

} // namespace

TEST_F(QueryPane, ColumnClicksSortWithTheHistoryAndUndoSortGoesBackToLayer)
{
    PadPane pane;
    // As (net, x in mm) the rows are 1 (5, 4), 2 (3, 2), 3 (5, 1), 4 (1, 3) and 5 (3, 0). Nets 3
    // and 5 occur twice, which makes ties for the sorts below to settle.
    AddPads(pane, {5, 3, 5, 1, 3}, {4, 2, 1, 3, 0});
    pane.Create(nullptr);
    CVXQueryHeaderCtrl* header = pane.List()->Header();

    pane.OnColumnClick(4); // Net ascending
    EXPECT_EQ(Order(pane), (QStringList{"4", "2", "5", "1", "3"}));
    EXPECT_EQ(header->SortColumn(), 4);
    EXPECT_EQ(header->SortDirection(), 0);
    // A second click on the same column turns the direction round but not the ties: rows 1 and 3,
    // both on net 5, stay in gather order, as do 2 and 5 on net 3.
    pane.OnColumnClick(4); // Net descending
    EXPECT_EQ(Order(pane), (QStringList{"1", "3", "2", "5", "4"}));
    EXPECT_EQ(header->SortDirection(), 1);
    pane.OnColumnClick(5); // X ascending, Net descending breaks ties
    EXPECT_EQ(Order(pane), (QStringList{"5", "3", "2", "4", "1"}));
    // The newest column comes first, and the flag is true for descending. Net keeps the direction
    // it had when X was clicked.
    EXPECT_EQ(pane.GetRow(0)->History(),
              (SortHistory{{5, false}, {4, true}}));

    // Undo leaves Layer ascending as the single entry of the history, so neither Net nor X has a
    // say in the order any longer.
    vx::SendMessage(&pane, WM_QUERY_UNDO_SORT);
    EXPECT_EQ(Order(pane), (QStringList{"1", "2", "3", "4", "5"})); // one layer: gather order kept
    EXPECT_EQ(header->SortColumn(), 1);
    EXPECT_EQ(header->SortDirection(), 0);
    EXPECT_EQ(pane.GetRow(0)->History(), (SortHistory{{1, false}}));
}

// The keyed sort gives the order that IsLess defines, for random click sequences.
TEST_F(QueryPane, KeyedSortAgreesWithIsLessThenTheGatherOrder)
{
    std::unique_ptr<CVXJob> job = VXMakeSyntheticJob(VXSynthRecipe::Small());
    CVXQueryListPropsFrame<CVXQueryTraceNode> pane;
    for (int slot = 0; slot < kVXDataLayerSlots; ++slot) {
        CVXDataLayer* layer = job->GetNthDataLayer(slot);
        CVXLineRef lines(layer, 0, 1, 0, 1, 0);
        // HasObjects is asked first, so the reference is not moved on a layer that holds nothing.
        while (layer->HasObjects() && lines.Next(0))
            pane.AddRow(CVXQueryTraceNode({layer, layer->GetNthStepAndRepeat(0), lines.GetCurrentChunk(),
                                           lines.GetCurrentSlot()},
                                          CVXQueryTraceNode::Trace));
    }
    // Guards the test itself: with few rows there would be few ties, and the two sorts could agree
    // by luck.
    ASSERT_GT(pane.GetRowCount(), 500);
    // The fixed seed repeats the same sequence of columns on each run, so a failing round can be
    // reached again.
    std::mt19937 rng(7);
    for (int round = 0; round < 20; ++round) {
        std::vector<CVXQuerySortNode*> expected;
        for (int i = 0; i < pane.GetRowCount(); ++i)
            expected.push_back(pane.GetRow(i));
        // The history set through one row governs the sorting of them all, so it does not matter
        // which row stands first after the last round.
        pane.GetRow(0)->SetSortColumn(int(rng() % 10));
        // Rows equal on every sorted column stay in their gathered order.
        std::sort(expected.begin(), expected.end(), [](const CVXQuerySortNode* a, const CVXQuerySortNode* b) {
            // Falling back on the gather index makes this a total order, so std::sort, which is
            // not stable, has one possible result whatever order the rows were in before.
            return a->IsLess(*b) || (!b->IsLess(*a) && a->GetIndex() < b->GetIndex());
        });
        pane.SortRows();
        for (int i = 0; i < pane.GetRowCount(); ++i)
            ASSERT_EQ(pane.GetRow(i), expected[size_t(i)]) << "round " << round << " row " << i;
    }
    // Drops the twenty rounds of sort columns, so that they cannot influence trace rows sorted
    // later.
    pane.GetRow(0)->ClearSortHistory();
}

TEST_F(QueryPane, AColumnClickKeepsTheChosenObjectAndItsPage)
{
    PageShell shell;
    PadPane pane;
    AddPads(pane, {3, 2, 1});
    pane.SelectRowByRef(nullptr);
    pane.Create(nullptr);
    // Sets the current row and the selection together, as a click in the list would; this is how
    // the tests choose a row without a mouse.
    pane.List()->selectionModel()->setCurrentIndex(pane.List()->model()->index(1, 0),
                                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    ASSERT_EQ(pane.GetChosenRow(), 1);
    TestPage* page = PageOf(pane);
    ASSERT_TRUE(page);
    // Remembered before the sorting, so that the last check shows that the page was not handed a
    // reference again when its row merely moved.
    const int refs = page->setDrawRefs;
    const CVXQuerySortNode* chosen = pane.GetRow(1);

    pane.OnColumnClick(4);
    EXPECT_EQ(pane.GetRow(pane.GetChosenRow()), chosen);
    EXPECT_EQ(pane.GetChosenRow(), 1); // nets 1, 2, 3: net 2 stays in the middle
    // Descending gives nets 3, 2, 1, so net 2 is in the middle once more; what matters is that the
    // chosen row is the same node.
    pane.OnColumnClick(4);
    EXPECT_EQ(pane.GetRow(pane.GetChosenRow()), chosen);
    // The list keeps a selection of its own, which has to follow the row just as the pane's chosen
    // index does.
    EXPECT_EQ(pane.List()->GetSelectedIndex(), pane.GetChosenRow());
    EXPECT_EQ(PageOf(pane), page);
    EXPECT_EQ(page->setDrawRefs, refs);
}

TEST_F(QueryPane, DraggingAHeaderMovesTheArrowWithoutSorting)
{
    PadPane pane;
    AddPads(pane, {2, 1});
    pane.Create(nullptr);
    pane.OnColumnClick(4);
    ASSERT_EQ(Order(pane), (QStringList{"2", "1"}));
    // moveSection takes visual positions, which still equal the column numbers here as nothing has
    // been moved: Net goes to where Layer was.
    pane.List()->Header()->moveSection(4, 1);
    EXPECT_EQ(pane.List()->Header()->SortColumn(), 1);
    EXPECT_EQ(pane.List()->Header()->SortDirection(), 0);
    // Had the move sorted by Layer, the tie on the single layer would have brought back the gather
    // order 1, 2.
    EXPECT_EQ(Order(pane), (QStringList{"2", "1"}));
}

TEST_F(QueryPane, ChoosingARowAppliesThePageThenShowsTheNewObject)
{
    PageShell shell;
    PadPane pane;
    AddPads(pane, {1, 2, 3});
    pane.Create(nullptr);
    pane.show();
    TestPage* page = PageOf(pane);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->inits, 2); // made, then read again with the list
    EXPECT_EQ(page->gotoFlags, std::vector<int>{1});

    QItemSelectionModel* selection = pane.List()->selectionModel();
    selection->setCurrentIndex(pane.List()->model()->index(2, 0),
                               QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    EXPECT_EQ(pane.GetChosenRow(), 2);
    // The old page is asked to apply before the row changes, since its values belong to the object
    // being left.
    EXPECT_EQ(page->applies, 1);
    // The page of the same class shows the new object; the one made for it is let go.
    EXPECT_EQ(PageOf(pane), page);
    EXPECT_EQ(page->setDrawRefs, 1);
    // A second page was made for the new row, yet the pane kept the first and gave it the new
    // reference through SetDrawRef.
    EXPECT_EQ(shell.made, 2);
    ASSERT_TRUE(page->ref);
    EXPECT_TRUE(pane.GetRow(2)->GetObject()->IsObjectOf(*page->ref));
    // Choosing a row also moves the job's current location, here to the pad at 2 mm.
    EXPECT_EQ(m_job.job->GetCurrentLocation(), (CVXPoint{2'000'000, 0}));

    // A page that keeps its values keeps the row.
    page->refuse = true;
    selection->setCurrentIndex(pane.List()->model()->index(0, 0),
                               QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // The list had already moved to row 0 when the page refused, so its selection must be set back
    // to row 2 as well; otherwise list and page would show different objects.
    EXPECT_EQ(pane.GetChosenRow(), 2);
    EXPECT_EQ(pane.List()->GetSelectedIndex(), 2);
    EXPECT_EQ(page->setDrawRefs, 1);
    EXPECT_FALSE(pane.OnAccept());

    // Redraw reads the page's fields again.
    page->refuse = false;
    const int inits = page->inits;
    vx::SendMessage(&pane, WM_QUERY_REDRAW);
    EXPECT_EQ(page->inits, inits + 1);
}

TEST_F(QueryPane, TheFromEndReportGoesBackToThePageAndToTheCaller)
{
    PageShell shell;
    CVXQueryListPropsFrame<CVXQueryTraceNode> pane;
    CVXDataLayer* layer = m_job.PadLayer(0);
    for (int i = 0; i < 2; ++i) {
        const VXObjPos at = Job::Trace(layer, 0, i, 1'000'000, i);
        pane.AddRow(CVXQueryTraceNode({layer, layer->GetNthStepAndRepeat(0), at.chunk, at.slot},
                                      CVXQueryTraceNode::Trace));
    }
    pane.Create(nullptr);
    pane.show();
    TestPage* page = PageOf(pane);
    page->fromEnd = false;
    EXPECT_TRUE(pane.OnAccept());
    bool toEnd = false;
    // The page reported 0 for the From end, so the caller is given row 0's object with toEnd set,
    // and the row's own flag turns false.
    EXPECT_EQ(pane.GetChosenLineRef(&toEnd), pane.GetRow(0)->GetObject());
    EXPECT_TRUE(toEnd);
    EXPECT_FALSE(pane.GetRow(0)->GetLocationFlag());

    page->fromEnd = true;
    QItemSelectionModel* selection = pane.List()->selectionModel();
    // Leaving row 0 applies its page with fromEnd true, which turns the flag of row 0 back to
    // true. The next choice leaves row 1 with fromEnd false, so that row keeps false.
    selection->setCurrentIndex(pane.List()->model()->index(1, 0),
                               QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    page->fromEnd = false;
    selection->setCurrentIndex(pane.List()->model()->index(0, 0),
                               QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    EXPECT_TRUE(pane.GetRow(0)->GetLocationFlag());
    EXPECT_FALSE(pane.GetRow(1)->GetLocationFlag());
    // Row 1, left with its To end chosen, comes back with it.
    page->fromEnd = true;
    selection->setCurrentIndex(pane.List()->model()->index(1, 0),
                               QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // One entry for each time a row was shown: row 0 at the start, row 1, row 0 again, then row 1
    // with the 0 it was left with.
    EXPECT_EQ(page->gotoFlags, (std::vector<int>{1, 1, 1, 0}));
}

TEST_F(QueryPane, CtrlDownInAPageFieldMovesTheListAfterTheApply)
{
    PageShell shell;
    PadPane pane;
    AddPads(pane, {1, 2, 3});
    pane.Create(nullptr);
    pane.show();
    // Qt reports a focus widget for the active window, so the pane is made active before the field
    // takes the focus.
    QApplication::setActiveWindow(&pane);
    TestPage* page = PageOf(pane);
    ASSERT_TRUE(page && page->field);
    page->field->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), page->field);

    // The key is handled as a choice in the list although the field has the focus: one apply for
    // the row left, one new reference for the row reached.
    vx::test::Key(pane, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(pane.GetChosenRow(), 1);
    EXPECT_EQ(page->applies, 1);
    EXPECT_EQ(page->setDrawRefs, 1);
    // The focus goes back to the field.
    EXPECT_EQ(QApplication::focusWidget(), page->field);

    vx::test::Key(pane, Qt::Key_PageDown); // paging keys do nothing inside the page
    EXPECT_EQ(pane.GetChosenRow(), 1);
    vx::test::Key(pane, Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(pane.GetChosenRow(), 0);
}

TEST_F(QueryPane, ColumnWidthsAreKeptPerRowClass)
{
    int defaultWidth = 0;
    {
        // This pane ends with the block, so the width of 123 is looked up in the profile after the
        // pane is gone and the second pane has to read it from there.
        PadPane pane;
        AddPads(pane, {1});
        pane.Create(nullptr);
        QHeaderView* header = pane.List()->Header();
        // Never sized: its header and the arrow, or the texts of its rows when they are wider.
        EXPECT_GT(header->sectionSize(5), header->sectionSizeHint(5));
        EXPECT_GE(header->sectionSize(5), pane.List()->ContentWidth(5));
        // Taken while nothing is saved for column 3, to compare with what the second pane makes of
        // the damaged value.
        defaultWidth = header->sectionSize(3);
        header->resizeSection(5, 123);
    }
    EXPECT_EQ(LoadProfileIndexedInt(QStringLiteral("QUERY_PAD"), 5), 123);
    // Damaged values give the header's width.
    SaveProfileIndexedInt(QStringLiteral("QUERY_PAD"), 3, 99'999);
    // Written as text straight to the entry of column 4, because the integer helper could not
    // store a value that is no number.
    vx::AppProfile().WriteProfileString(SettingsSection(), QStringLiteral("QUERY_PAD\\4"), QStringLiteral("wide"));
    PadPane pane;
    AddPads(pane, {1});
    pane.Create(nullptr);
    QHeaderView* header = pane.List()->Header();
    EXPECT_EQ(header->sectionSize(5), 123);
    EXPECT_EQ(header->sectionSize(3), defaultWidth);
    EXPECT_GT(header->sectionSize(4), header->sectionSizeHint(4));
}

TEST_F(QueryPane, APaneWithoutRowsShowsNothingAndAnswersSuccess)
{
    PadPane pane;
    pane.Create(nullptr);
    EXPECT_TRUE(pane.List()->isHidden());
    // With no row there is no page that could refuse, so accept, restore and apply all answer 1.
    EXPECT_EQ(vx::SendMessage(&pane, WM_QUERY_ACCEPT), 1);
    EXPECT_EQ(vx::SendMessage(&pane, WM_QUERY_RESTORE), 1);
    EXPECT_EQ(vx::SendMessage(&pane, vx::WM_PAGE_APPLY), 1);
    // A click and an undo have no first row to reach the sort history through and must cope with
    // that.
    pane.OnColumnClick(1);
    pane.OnUndoSort();
    EXPECT_TRUE(pane.CsvText().isEmpty());
}
